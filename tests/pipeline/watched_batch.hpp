#pragma once
// The batch run under strace (a leak check cannot run under it), which sees every call that names
// a file, also one that fails, and every file it creates.
#include <regex>
#include <set>
#include <sstream>

#include "batch_helpers.hpp"

namespace batch_test {

// Runs the batch with `arguments` in the scratch folder on one thread and counts the calls that
// open or look at each file name (the last part of the name, as the batch names files within
// their folder).
struct WatchedRun {
  RunResult result;
  std::map<std::string, int> looks;
  int temporaries = 0;   // files created exclusively
  int output_reads = 0;  // of files opened at an output's name (NAME.out)
  int looks_at(const std::string& name) const { return looks.contains(name) ? looks.at(name) : 0; }
};

// The reads of the descriptors opened at names ending in ".out", in the lines of strace.
inline int reads_of_outputs(const std::string& calls) {
  static const std::regex opened(R"(openat\(\w+, "[^"]*\.out", [^)]*\) = (\d+))");
  static const std::regex read(R"((p?read64|read)\((\d+),)");
  static const std::regex closed(R"(close\((\d+)\))");
  std::set<std::string> outputs;
  int reads = 0;
  std::istringstream lines(calls);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, match, opened))
      outputs.insert(match[1].str());
    else if (std::regex_search(line, match, read))
      reads += outputs.contains(match[2].str()) ? 1 : 0;
    else if (std::regex_search(line, match, closed))
      outputs.erase(match[1].str());
  }
  return reads;
}

inline WatchedRun watched_batch(const Scratch& scratch, const std::vector<std::string>& arguments) {
  const fs::path trace = scratch / "calls.trace";
  std::vector<std::string> command = {
      "/usr/bin/env",
      "ASAN_OPTIONS=detect_leaks=0",
      "strace",
      "-f",
      "-qq",
      "-o",
      trace.string(),
      "-e",
      "trace=openat,open,newfstatat,statx,stat,lstat,pread64,read,close",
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
  watched.output_reads = reads_of_outputs(calls);
  fs::remove(trace);
  return watched;
}

}  // namespace batch_test
