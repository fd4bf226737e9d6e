#pragma once
// What the batch tests share: scratch folders, running the built programs, reading files and
// the summary table.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace batch_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder that everyone may use (a test may run the batch as another user), removed
// with what is in it at the end.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/lf-batch-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
    ::chmod(path_.c_str(), 0777);
  }
  ~Scratch() {
    std::error_code ignored;
    // Folders a test locked are opened again so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
      if (!it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0755);
    ::chmod(path_.c_str(), 0755);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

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
  char pattern[] = "/tmp/lf-batch-run-XXXXXX";
  fs::path streams = ::mkdtemp(pattern);
  ::chmod(streams.c_str(), 0777);
  RunResult result;
  result.status = wait_for(start(arguments, options, streams / "out", streams / "err"));
  result.standard_output = read_file(streams / "out");
  result.standard_error = read_file(streams / "err");
  fs::remove_all(streams);
  return result;
}

inline const std::string kBatch = LATTICEFILLER_BATCH_PROGRAM;
inline const std::string kSingle = LATTICEFILLER_PROGRAM;

inline RunResult run_batch(const fs::path& directory, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kBatch);
  return run(arguments, {directory});
}

// The summary table: the header's column names, and each row's fields by column name.
struct Summary {
  std::vector<std::string> columns;
  std::vector<std::map<std::string, std::string>> rows;

  std::vector<std::string> paths() const {
    std::vector<std::string> p;
    for (const auto& row : rows) p.push_back(row.at("path"));
    return p;
  }
  const std::map<std::string, std::string>& row(const std::string& path) const {
    for (const auto& r : rows)
      if (r.at("path") == path) return r;
    throw std::runtime_error("no summary row for " + path);
  }
};

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

inline Summary read_summary(const fs::path& path) {
  Summary summary;
  std::istringstream lines(read_file(path));
  std::string line;
  if (!std::getline(lines, line)) throw std::runtime_error("no summary at " + path.string());
  summary.columns = split(line, '\t');
  while (std::getline(lines, line)) {
    std::vector<std::string> fields = split(line, '\t');
    if (fields.size() != summary.columns.size())
      throw std::runtime_error("summary row with a wrong number of fields: " + line);
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < fields.size(); ++i) row[summary.columns[i]] = fields[i];
    summary.rows.push_back(std::move(row));
  }
  return summary;
}

// The standard-error text as the summary writes it: without the line feed that ends it, each
// control character escaped.
inline std::string escaped(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

}  // namespace batch_test
