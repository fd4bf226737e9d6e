// Times whole processes side by side: each round starts every command once, in turn, so that a
// change in the machine's load touches all of them alike; medians over the rounds are reported,
// each also as a ratio to the first command's median.
//
//   process_timer ROUNDS COMMAND [COMMAND...]
//
// A command is one argument, its words separated by blanks (no quoting). Standard output and
// standard error of the commands go to /dev/null. For each command the program prints its
// median wall time, the ratio to the first command, and the medians of its CPU time (user and
// system) and of its minor page faults. (Peak memory is left to /usr/bin/time: a child's peak
// as wait4 reports it includes the pages of the parent it was started from.)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double wall_ms;
  double cpu_ms;
  long minor_faults;
};

struct Command {
  std::string text;
  std::vector<std::string> words;
  std::vector<Sample> samples;
};

double milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

Sample run_once(const Command& command, posix_spawn_file_actions_t& quiet) {
  std::vector<char*> argv;
  for (const std::string& w : command.words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "process_timer: cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status)) {
    std::fprintf(stderr, "process_timer: %s did not exit normally\n", command.text.c_str());
    std::exit(2);
  }
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), usage.ru_minflt};
}

template <typename Field>
double median(const std::vector<Sample>& samples, Field field) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(static_cast<double>(field(s)));
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: process_timer ROUNDS COMMAND [COMMAND...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands;
  for (int i = 2; i < argc; ++i) {
    Command c{argv[i], {}, {}};
    std::istringstream words(c.text);
    for (std::string w; words >> w;) c.words.push_back(w);
    commands.push_back(c);
  }
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  for (Command& c : commands) run_once(c, quiet);  // warm the page cache
  for (int r = 0; r < rounds; ++r)
    for (Command& c : commands) c.samples.push_back(run_once(c, quiet));

  const double base = median(commands[0].samples, [](const Sample& s) { return s.wall_ms; });
  std::printf("%-58s %9s %7s %8s %7s\n", "command", "wall ms", "ratio", "cpu ms", "faults");
  for (const Command& c : commands) {
    const double wall = median(c.samples, [](const Sample& s) { return s.wall_ms; });
    // The end of a long command line says more than its start.
    const std::string shown =
        c.text.size() > 58 ? "..." + c.text.substr(c.text.size() - 55) : c.text;
    std::printf("%-58s %9.3f %7.2f %8.3f %7.0f\n", shown.c_str(), wall, wall / base,
                median(c.samples, [](const Sample& s) { return s.cpu_ms; }),
                median(c.samples, [](const Sample& s) { return s.minor_faults; }));
  }
  return 0;
}
