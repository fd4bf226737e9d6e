#include "batch/interrupt.hpp"

#include <signal.h>

#include <atomic>

namespace lf::batch {
namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void note_signal(int signal_number) {
  received.store(signal_number);
}

}  // namespace

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // The second signal takes its default course; calls under way carry on.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() {
  return received.load();
}

}  // namespace lf::batch
