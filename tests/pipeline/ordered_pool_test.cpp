// The one worker pool: results in the order of the items whoever did them, the one who asks
// working too, workers waiting for room woken until the last item, a pool stopped while they
// wait, a thread's next pool starting with an empty window, a worker that cannot be made
// leaving its items to the others, what an item threw given back in its place, and threads
// lent to the pool (or none to be had) instead of its own.
#include "pipeline/ordered_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

using Pool = lf::batch::OrderedPool<std::size_t>;

// Each item's result is its square, noted with the thread that did it.
struct Squares {
  std::atomic<std::size_t> done_elsewhere{0};
  std::thread::id asker = std::this_thread::get_id();

  Pool::Worker worker() {
    return [this](std::size_t index) {
      if (std::this_thread::get_id() != asker) ++done_elsewhere;
      return index * index;
    };
  }
};

TEST(OrderedPool, HandsOutEveryResultInItemOrder) {
  // At 8 and 16 jobs the items are several times the results held ahead, so workers wait until
  // half the slots are free again.
  for (const unsigned jobs : {1u, 2u, 8u, 16u}) {
    Squares squares;
    Pool pool(1000, jobs, [&] { return squares.worker(); });
    for (std::size_t i = 0; i < 1000; ++i) {
      const std::optional<std::size_t> result = pool.next();
      ASSERT_TRUE(result.has_value()) << jobs;
      EXPECT_EQ(*result, i * i) << jobs;
    }
    EXPECT_FALSE(pool.next().has_value()) << jobs;
    pool.stop();
    EXPECT_EQ(pool.threads_started(), jobs - 1) << jobs;
    // One job is the one who asks alone.
    if (jobs == 1) {
      EXPECT_EQ(squares.done_elsewhere, 0u);
    }
  }
}

// An asker slower than its workers keeps the window full: the workers sleep until half of it is
// free, and are woken for every stretch, to the last item, however often that happens.
TEST(OrderedPool, WorkersWaitingForRoomAreWokenUntilTheLastItem) {
  for (const unsigned jobs : {2u, 4u, 8u}) {
    Squares squares;
    const std::size_t items = 6 * jobs * Pool::kAheadPerWorker + 5;
    Pool pool(items, jobs, [&] { return squares.worker(); });
    for (std::size_t i = 0; i < items; ++i) {
      if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      ASSERT_EQ(pool.next(), i * i) << jobs;
    }
    EXPECT_FALSE(pool.next().has_value()) << jobs;
    pool.stop();
    EXPECT_GT(squares.done_elsewhere, 0u) << jobs;
  }
}

// A pool given up while its workers wait for room, or before anything was asked of it, stops
// without waiting for items nobody will read.
TEST(OrderedPool, StopsWhileItsWorkersWaitForRoom) {
  for (const std::size_t read : {0u, 1u, 40u}) {
    std::atomic<std::size_t> done{0};
    {
      Pool pool(100000, 8, [&]() -> Pool::Worker {
        return [&](std::size_t index) {
          ++done;
          return index;
        };
      });
      for (std::size_t i = 0; i < read; ++i) ASSERT_EQ(pool.next(), i);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Each worker is at most a window ahead of what was read.
    EXPECT_LE(done.load(), read + 8 * Pool::kAheadPerWorker) << read;
  }
}

// A thread's pools one after the other share the memory of their window of results: a pool
// given up with results still held leaves none of them to the next one, whatever its size.
TEST(OrderedPool, APoolAfterAnotherOnTheSameThreadStartsWithAnEmptyWindow) {
  Squares squares;
  {
    Pool given_up(1000, 4, [&] { return squares.worker(); });
    ASSERT_EQ(given_up.next(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const unsigned jobs : {2u, 8u, 1u}) {
    Pool pool(300, jobs, [&] { return squares.worker(); });
    for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(pool.next(), i * i) << jobs;
    EXPECT_FALSE(pool.next().has_value()) << jobs;
  }
}

TEST(OrderedPool, AWorkerThatCannotBeMadeLeavesItsItemsToTheOthers) {
  Squares squares;
  std::atomic<int> made{0};
  // Of the three threads' workers, the first and the third cannot be made; the one who asks
  // brings its own.
  Pool pool(
      200, 4,
      [&]() -> Pool::Worker {
        if (made++ % 2 == 0) throw std::bad_alloc();
        return squares.worker();
      },
      squares.worker());
  for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(pool.next(), i * i);
  pool.stop();
  EXPECT_EQ(pool.threads_started(), 3u);
  EXPECT_EQ(made, 3);
  EXPECT_EQ(pool.workers_not_made(), 2u);
}

TEST(OrderedPool, WhatAnItemThrowsIsThrownInItsPlace) {
  Pool pool(5, 3, [] {
    return [](std::size_t index) -> std::size_t {
      if (index == 2) throw std::runtime_error("item 2");
      return index;
    };
  });
  EXPECT_EQ(pool.next(), 0u);
  EXPECT_EQ(pool.next(), 1u);
  EXPECT_THROW(pool.next(), std::runtime_error);
  EXPECT_EQ(pool.next(), 3u);
  EXPECT_EQ(pool.next(), 4u);
  EXPECT_FALSE(pool.next().has_value());
}

// Threads lent to a pool are waited for when it stops, and once its work is done they follow
// no pool's stop flag: a lent thread outlives the pool.
TEST(OrderedPool, LentThreadsAreWaitedForAndKeepNothingOfThePool) {
  std::atomic<int> lent{0};
  std::atomic<int> done{0};
  std::atomic<int> flag_left_behind{0};
  const lf::batch::StartThread lend = [&](std::function<void()> work) {
    ++lent;
    return std::async(std::launch::async, [&, work = std::move(work)] {
      work();
      if (lf::batch::pool_stop_flag != nullptr) ++flag_left_behind;
      ++done;
    });
  };
  Squares squares;
  {
    Pool pool(
        300, 4, [&] { return squares.worker(); }, {}, lend);
    for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(pool.next(), i * i);
    EXPECT_FALSE(pool.next().has_value());
    pool.stop();
    EXPECT_EQ(pool.threads_started(), 3u);
    EXPECT_TRUE(pool.refusal().empty());
  }
  EXPECT_EQ(lent, 3);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(flag_left_behind, 0);
}

// With no thread to be had the one who asks does every item, and the pool says why.
TEST(OrderedPool, WithNoThreadToBeHadTheOneWhoAsksDoesEveryItem) {
  const lf::batch::StartThread refuse = [](std::function<void()>) -> std::future<void> {
    throw std::system_error(EAGAIN, std::generic_category());
  };
  Squares squares;
  Pool pool(
      100, 8, [&] { return squares.worker(); }, {}, refuse);
  for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(pool.next(), i * i);
  EXPECT_FALSE(pool.next().has_value());
  EXPECT_EQ(pool.threads_started(), 0u);
  EXPECT_EQ(pool.refusal(), std::system_error(EAGAIN, std::generic_category()).code().message());
  EXPECT_EQ(squares.done_elsewhere, 0u);
}

}  // namespace
