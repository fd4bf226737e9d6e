#pragma once
// Running a built program as a user runs it: in a working folder, its standard output and
// standard error caught whole, its exit status (or 128 + the signal that ended it).
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace program_run {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string standard_output;
  std::string standard_error;
};

struct RunOptions {
  fs::path directory;            // the working folder
  bool as_unprivileged = false;  // when root: run as the user "nobody" (65534)
  rlim_t address_space = 0;      // a limit of the process's memory in bytes; 0 for none
};

// Starts `arguments` (the program first) in `options.directory` with standard output and
// standard error going to files there; returns the process id.
inline pid_t start(const std::vector<std::string>& arguments, const RunOptions& options,
                   const fs::path& out, const fs::path& err) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(options.directory.c_str()) != 0) ::_exit(120);
  int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (o < 0 || e < 0) ::_exit(121);
  ::dup2(o, STDOUT_FILENO);
  ::dup2(e, STDERR_FILENO);
  if (options.address_space != 0) {
    const struct rlimit limit = {options.address_space, options.address_space};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(124);
  }
  if (options.as_unprivileged && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(122);
  }
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(123);
}

inline int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Runs a program to its end. Its standard output and error are caught in files outside the
// working folder, so that they do not become part of what it works on.
inline RunResult run(const std::vector<std::string>& arguments, const RunOptions& options) {
  char pattern[] = "/tmp/lf-program-run-XXXXXX";
  fs::path streams = ::mkdtemp(pattern);
  ::chmod(streams.c_str(), 0777);
  RunResult result;
  result.status = wait_for(start(arguments, options, streams / "out", streams / "err"));
  result.standard_output = read_file(streams / "out");
  result.standard_error = read_file(streams / "err");
  fs::remove_all(streams);
  return result;
}

}  // namespace program_run
