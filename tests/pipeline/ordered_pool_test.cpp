// The one worker pool: results in the order of the items whoever did them, the one who asks
// working too, a worker that cannot be made leaving its items to the others, and what an item
// threw given back in its place.
#include "pipeline/ordered_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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
  // At 8 and 16 jobs the items are several times the results held ahead, so workers wait for
  // freed slots and are woken one at a time.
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

}  // namespace
