#pragma once
// The batch run under strace (a leak check cannot run under it), which sees every call that names
// a file, also one that fails, and every file it creates.
#include <regex>

#include "batch_helpers.hpp"

namespace batch_test {

// Runs the batch with `arguments` in the scratch folder on one thread and counts the calls that
// open or look at each file name (the last part of the name, as the batch names files within
// their folder).
struct WatchedRun {
  RunResult result;
  std::map<std::string, int> looks;
  int temporaries = 0;  // files created exclusively
  int looks_at(const std::string& name) const { return looks.contains(name) ? looks.at(name) : 0; }
};

inline WatchedRun watched_batch(const Scratch& scratch, const std::vector<std::string>& arguments) {
  const fs::path trace = scratch / "calls.trace";
  std::vector<std::string> command = {"/usr/bin/env",
                                      "ASAN_OPTIONS=detect_leaks=0",
                                      "strace",
                                      "-f",
                                      "-qq",
                                      "-o",
                                      trace.string(),
                                      "-e",
                                      "trace=openat,open,newfstatat,statx,stat,lstat",
                                      kBatch,
                                      "-j",
                                      "1"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  WatchedRun watched;
  watched.result = run(command, {scratch.path()});
  const std::string calls = read_file(trace);
  // Every quoted name, the empty one too, so that the quotes pair up; counted by its last part.
  const std::regex quoted("\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(calls.begin(), calls.end(), quoted);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    if (!name.empty()) ++watched.looks[fs::path(name).filename().string()];
  }
  for (std::size_t at = calls.find("O_EXCL"); at != std::string::npos;
       at = calls.find("O_EXCL", at + 1))
    ++watched.temporaries;
  fs::remove(trace);
  return watched;
}

}  // namespace batch_test
