#include "pipeline/interrupt.hpp"

#include <signal.h>

#include <atomic>

namespace lf::batch {
namespace {

std::atomic<int> received{0};
std::atomic<bool> out_of_memory{false};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

struct StopSignal {
  int number;
  const char* name;
};

// The signals whose default course would end the process before the summary is written.
constexpr StopSignal kStopSignals[] = {
    {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGXCPU, "SIGXCPU"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},
};

void note_signal(int signal_number) {
  int none = 0;
  received.compare_exchange_strong(none, signal_number);
}

}  // namespace

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // The second signal takes its default course; calls under way carry on.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const StopSignal& s : kStopSignals) sigaction(s.number, &action, nullptr);
  // A write past the file-size limit or to a closed pipe fails with its reason instead, and
  // that output's row or the summary says so.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int stop_signal() {
  return received.load();
}

void stop_for_lack_of_memory() {
  out_of_memory.store(true);
}

bool stop_requested() {
  return received.load() != 0 || out_of_memory.load();
}

std::string stop_cause() {
  const int signal_number = received.load();
  for (const StopSignal& s : kStopSignals)
    if (s.number == signal_number) return s.name;
  if (signal_number != 0) return "signal " + std::to_string(signal_number);
  if (out_of_memory.load()) return "lack of memory";
  return {};
}

}  // namespace lf::batch
