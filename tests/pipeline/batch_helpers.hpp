#pragma once
// What the batch tests share: scratch folders, the programs' paths, writing files and the
// summary table (running a program is support/program_run.hpp).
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

#include "support/program_run.hpp"

namespace batch_test {

namespace fs = std::filesystem;
using program_run::read_file;
using program_run::run;
using program_run::RunOptions;
using program_run::RunResult;
using program_run::start;
using program_run::wait_for;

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
