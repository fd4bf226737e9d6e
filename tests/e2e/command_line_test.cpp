// The built program run as a user runs it, one case per command line: what it writes to
// standard output and standard error, its exit status, and that the folder it ran in holds no
// new file afterwards (a mistyped name must never leave a file behind).
#include "core/conversion/command_line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/basics/version.hpp"
#include "support/conversion_runs.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

using lf::testing_runs::kBannerLine;
using lf::testing_runs::kNoAbc;
using lf::testing_runs::TempDirectory;

// Every file and folder below `folder` with its bytes, to see that a run added or changed none.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    found[name] = entry.is_regular_file() ? read_file(entry.path()) : "(folder)";
  }
  return found;
}

enum class StandardOutput { kFile, kFull, kClosed };

struct Ran {
  std::string standard_output;
  std::string standard_error;
  int status = -1;  // the exit status, or 128 plus the signal that ended the process
};

// Runs the converter in `folder` with `arguments`; its streams are kept in `capture`.
Ran run_converter(const std::vector<std::string>& arguments, const fs::path& folder,
                  StandardOutput target, const fs::path& capture) {
  const fs::path out = capture / "stdout";
  const fs::path err = capture / "stderr";
  std::vector<char*> argv;
  std::string program = LATTICEFILLER_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies(arguments);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err_fd < 0 || dup2(err_fd, STDERR_FILENO) < 0) _exit(121);
    if (target == StandardOutput::kClosed) {
      close(STDOUT_FILENO);
    } else {
      const char* to = target == StandardOutput::kFull ? "/dev/full" : out.c_str();
      const int out_fd = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out_fd < 0 || dup2(out_fd, STDOUT_FILENO) < 0) _exit(122);
    }
    execv(argv[0], argv.data());
    _exit(123);
  }
  Ran ran;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (target == StandardOutput::kFile) ran.standard_output = read_file(out);
  ran.standard_error = read_file(err);
  return ran;
}

std::string refused(const std::string& reason) {
  return "latticefiller: " + reason + "\n" + std::string(lf::usage_text());
}

TEST(CommandLine, EveryCaseItsStreamsStatusAndNoNewFile) {
  TempDirectory folder;
  TempDirectory capture;

  // x.cif has no cell and no operation list: the run stops at once, and in trace mode the
  // header scan reports its one line.
  write_file(folder / "x.cif", "x\n");
  const std::string plain = kBannerLine + kNoAbc;
  const std::string traced = kBannerLine + "ck_i10  0>>x" + std::string(79, ' ') + "<<\n" + kNoAbc;
  const std::string stopped = "STOP no ABC\n";

  // A folder that cannot be written (the superuser still could: there the case shows that
  // nothing is created).
  fs::create_directory(folder / "locked");
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);

  // rutile converts completely; a copy of it lies at the end of a path of 100 characters.
  const std::string rutile = read_file(fs::path(LATTICEFILLER_EXAMPLES_DIR) / "rutile.cif");
  ASSERT_FALSE(rutile.empty());
  write_file(folder / "rutile.cif", rutile);
  const std::string leaf = "/rutile_structure.cif";
  const std::size_t deep_length = 100 - folder.path().size() - 1 - leaf.size();
  const fs::path deep = folder / std::string(deep_length, 'd');
  fs::create_directory(deep);
  const std::string long_path = deep.string() + leaf;
  ASSERT_EQ(long_path.size(), 100u);
  write_file(long_path, rutile);
  const Ran reference =
      run_converter({"rutile.cif"}, folder.path(), StandardOutput::kFile, capture.path());
  ASSERT_EQ(reference.status, 0) << reference.standard_error;
  ASSERT_EQ(reference.standard_error, "");
  const std::string complete = reference.standard_output;
  ASSERT_EQ(complete.rfind("\n$end "), complete.rfind('\n', complete.size() - 2));

  const std::string usage(lf::usage_text());
  const std::string version =
      "latticefiller vers 220221, project version " + std::string(lf::kProjectVersion) + "\n";

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    StandardOutput target;
    std::string standard_output;
    std::string standard_error;
    int status;
  };
  const Case cases[] = {
      {"no arguments", {}, StandardOutput::kFile, "", refused("no input file given"), 2},
      {"-h", {"-h"}, StandardOutput::kFile, usage, "", 0},
      {"--help", {"--help"}, StandardOutput::kFile, usage, "", 0},
      {"--help after a file", {"x.cif", "--help"}, StandardOutput::kFile, usage, "", 0},
      {"--version", {"--version"}, StandardOutput::kFile, version, "", 0},
      {"FILE", {"x.cif"}, StandardOutput::kFile, plain, stopped, 0},
      {"-c FILE", {"-c", "x.cif"}, StandardOutput::kFile, traced, stopped, 0},
      {"FILE -c", {"x.cif", "-c"}, StandardOutput::kFile, traced, stopped, 0},
      {"FILE -cx", {"x.cif", "-cx"}, StandardOutput::kFile, traced, stopped, 0},
      {"FILE FILE",
       {"x.cif", "rutile.cif"},
       StandardOutput::kFile,
       "",
       refused("more than one file name ('x.cif' and 'rutile.cif'): one file per run"),
       2},
      {"FILE -x",
       {"x.cif", "-x"},
       StandardOutput::kFile,
       "",
       refused("unknown option '-x' (a file name beginning with '-' is given as ./-x)"),
       2},
      {"FILE -C",
       {"x.cif", "-C"},
       StandardOutput::kFile,
       "",
       refused("unknown option '-C' (a file name beginning with '-' is given as ./-C)"),
       2},
      {"-c alone", {"-c"}, StandardOutput::kFile, "", refused("no input file given"), 2},
      {"FILE -c extra",
       {"x.cif", "-c", "extra"},
       StandardOutput::kFile,
       "",
       refused("too many arguments: one file name and -c at most (one file per run)"),
       2},
      {"missing file",
       {"missing.cif"},
       StandardOutput::kFile,
       "",
       "File 'missing.cif' does not exist\n",
       2},
      {"missing file in a folder that cannot be written",
       {"locked/missing.cif"},
       StandardOutput::kFile,
       "",
       "File 'locked/missing.cif' does not exist\n",
       2},
      {"a path of 100 characters", {long_path}, StandardOutput::kFile, complete, "", 0},
      {"standard output is /dev/full",
       {"rutile.cif"},
       StandardOutput::kFull,
       "",
       "Error writing standard output: No space left on device\n",
       2},
      {"standard output is closed",
       {"rutile.cif"},
       StandardOutput::kClosed,
       "",
       "Error writing standard output: Bad file descriptor\n",
       2},
      {"--help to /dev/full",
       {"--help"},
       StandardOutput::kFull,
       "",
       "Error writing standard output: No space left on device\n",
       2},
  };
  for (const Case& c : cases) {
    const auto before = contents(folder.path());
    const Ran ran = run_converter(c.arguments, folder.path(), c.target, capture.path());
    EXPECT_EQ(ran.standard_output, c.standard_output) << c.what;
    EXPECT_EQ(ran.standard_error, c.standard_error) << c.what;
    EXPECT_EQ(ran.status, c.status) << c.what;
    EXPECT_EQ(contents(folder.path()), before) << c.what;
  }
}

// The usage text says what a new user needs: how to call the program, what it does, the trace
// switch, where the output goes, the exit statuses and where to read more.
TEST(CommandLine, UsageTextCoversTheEssentials) {
  const std::string usage(lf::usage_text());
  for (const char* part :
       {"Usage: latticefiller [-c] FILE", "--help", "--version", "  -c ", "standard output",
        "standard error", "Exit status", "./-name", "man latticefiller"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
}

}  // namespace
