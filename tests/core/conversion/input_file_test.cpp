// The input file as the file system sees it: a run reads it and never changes it, whatever
// its permissions, and the names that cannot be opened end the run with their diagnostics.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion/latticefiller.hpp"
#include "support/conversion_runs.hpp"
#include "support/ordinary_user.hpp"

namespace fs = std::filesystem;

namespace lf {
namespace {

using namespace testing_runs;

// A small structure that converts completely.
const std::string kComplete =
    "data_rocksalt\n"
    "_cell_length_a 5.64\n"
    "_cell_length_b 5.64\n"
    "_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n"
    "_symmetry_equiv_pos_as_xyz\n"
    "'x, y, z'\n"
    "'-x, -y, -z'\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "Na1 0.0 0.0 0.0\n"
    "Cl1 0.5 0.5 0.5\n";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets the modification (and access) time to a fixed moment long past, so that any write
// during the run would show.
void set_old_times(const std::string& path) {
  const timespec old{1000000000, 123456789};
  const timespec times[2] = {old, old};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct FileFacts {
  std::string bytes;
  off_t size;
  mode_t mode;
  timespec modified;
};

FileFacts facts_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  // Reading needs permission; without it the bytes are compared as root would see them.
  return {access(path.c_str(), R_OK) == 0 ? read_file(path) : std::string(), st.st_size, st.st_mode,
          st.st_mtim};
}

void expect_unchanged(const FileFacts& before, const std::string& path) {
  FileFacts after = facts_of(path);
  EXPECT_EQ(after.bytes, before.bytes) << path;
  EXPECT_EQ(after.size, before.size) << path;
  EXPECT_EQ(after.mode, before.mode) << path;
  EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec) << path;
  EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << path;
}

TEST(InputFile, EveryEndingLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* standard_error;
    int status;
  };
  const Case cases[] = {
      {"complete conversion", kComplete, "", 0},
      {"no ABC", "# nothing\n", "STOP no ABC\n", 0},
      {"empty", "", "STOP no ABC\n", 0},
      {"bad value", "_cell_length_a ?\n", "Bad real number in item 1 of list input\n", 2},
      {"end inside the operation list",
       "_cell_length_a 1\n_cell_length_b 1\n_cell_length_c "
       "1\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n",
       "End of file\n", 2},
      {"binary bytes",
       std::string("\x7f"
                   "ELF\0\0\r\n\xff\xfe",
                   10),
       "STOP no ABC\n", 0},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    for (bool trace : {false, true}) {
      const std::string path = dir.file("in.cif", c.bytes);
      set_old_times(path);
      const FileFacts before = facts_of(path);
      ConvertedRun r = trace ? convert_with({path, "-c"}) : convert_with({path});
      EXPECT_EQ(r.outcome.standard_error, c.standard_error) << c.what;
      EXPECT_EQ(r.outcome.exit_status, c.status) << c.what;
      expect_unchanged(before, path);
    }
  }
}

TEST(InputFile, ReadOnlyFileIsReadNormally) {
  TempDirectory dir;
  const std::string path = dir.file("readonly.cif", kComplete);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  set_old_times(path);
  const FileFacts before = facts_of(path);
  ConvertedRun r = convert_with({path});
  ConvertedRun reference = convert_in_memory(kComplete);
  EXPECT_EQ(r.standard_output, reference.standard_output);
  EXPECT_NE(r.standard_output.find("\n$end "), std::string::npos);
  EXPECT_EQ(r.outcome.standard_error, "");
  EXPECT_EQ(r.outcome.exit_status, 0);
  expect_unchanged(before, path);
}

TEST(InputFile, NamesThatCannotBeOpened) {
  TempDirectory dir;
  const std::string missing = dir.path() + "/no_such_directory/input.cif";
  struct Case {
    std::string name;
    std::string standard_error;
  };
  const Case cases[] = {
      {dir.path(), "'" + dir.path() + "' is a directory\n"},
      {missing, "File '" + missing + "' does not exist\n"},
  };
  for (const Case& c : cases) {
    ConvertedRun r = convert_with({c.name});
    EXPECT_EQ(r.standard_output, "") << c.name;
    EXPECT_EQ(r.outcome.standard_error, c.standard_error);
    EXPECT_EQ(r.outcome.exit_status, 2) << c.name;
  }
  // Nothing is created on the way.
  EXPECT_FALSE(fs::exists(dir.path() + "/no_such_directory"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Without read permission the file is not read, whatever else is allowed: the run fails
// with the reason and the file stays as it was. Run as an ordinary user, so that the
// permissions bind.
TEST(InputFile, FileWithoutReadPermission) {
  TempDirectory dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string closed = dir.file("closed.cif", kComplete);
  ASSERT_EQ(chmod(closed.c_str(), 0000), 0);
  const std::string write_only = dir.file("write_only.cif", kComplete);
  ASSERT_EQ(chmod(write_only.c_str(), 0222), 0);
  set_old_times(write_only);
  const FileFacts before = facts_of(write_only);
  const std::string said = testing_files::as_ordinary_user([&]() -> std::string {
    for (const std::string& path : {closed, write_only}) {
      ConvertedRun r = convert_with({path});
      const std::string want = "Permission denied trying to open file '" + path + "'\n";
      if (r.standard_output != "" || r.outcome.standard_error != want || r.outcome.exit_status != 2)
        return path + ": exit status " + std::to_string(r.outcome.exit_status) +
               ", standard error '" + r.outcome.standard_error + "'";
    }
    return "";
  });
  EXPECT_EQ(said, "");
  expect_unchanged(before, write_only);
  ASSERT_EQ(chmod(write_only.c_str(), 0600), 0);
  EXPECT_EQ(read_file(write_only), kComplete);
}

// A pipe or FIFO given by name is read to its end, also when the text does not end in a
// blank line: the run is never a writer of its own input.
TEST(InputFile, PipesAndFifosAreReadToTheirEnd) {
  const std::string reference = convert_in_memory(kComplete).standard_output;
  ASSERT_NE(reference.find("\n$end "), std::string::npos);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], kComplete.data(), kComplete.size()),
            static_cast<ssize_t>(kComplete.size()));
  close(ends[1]);
  ConvertedRun piped = convert_with({"/dev/fd/" + std::to_string(ends[0])});
  close(ends[0]);
  EXPECT_EQ(piped.standard_output, reference);
  EXPECT_EQ(piped.outcome.exit_status, 0);

  TempDirectory dir;
  const std::string fifo = dir.path() + "/input.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const bool all = fd >= 0 && write(fd, kComplete.data(), kComplete.size()) ==
                                    static_cast<ssize_t>(kComplete.size());
    _exit(all ? 0 : 1);
  }
  ConvertedRun from_fifo = convert_with({fifo});
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(from_fifo.standard_output, reference);
  EXPECT_EQ(from_fifo.outcome.exit_status, 0);
}

// Hands out the first `good` bytes, then fails as a disk may in the middle of a file.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string_view bytes, std::size_t good) : bytes_(bytes.substr(0, good)) {}
  std::size_t read(char* data, std::size_t size) override {
    if (bytes_.empty()) throw InputReadFailure{EIO};
    std::size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.data(), n, data);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

// A read that fails ends the run with exit status 2 and the system's reason, wherever it
// happens; the output written before it stays. It is never taken for the end of the file.
TEST(InputFile, FailedReadEndsTheRun) {
  const std::size_t cut_points[] = {0, kComplete.find("_symmetry"), kComplete.find("Cl1"),
                                    kComplete.size()};
  for (std::size_t good : cut_points) {
    FailingSource source(kComplete, good);
    StringSink out;
    auto record = std::make_unique<RunRecord>();
    RunOutcome outcome = convert_source(source, "in.cif", false, out, *record);
    EXPECT_EQ(outcome.exit_status, 2) << good;
    EXPECT_EQ(outcome.ending, Ending::kFailed) << good;
    EXPECT_EQ(outcome.stop, StopReason::kReadFailed) << good;
    EXPECT_EQ(outcome.standard_error, "Error reading file 'in.cif': Input/output error\n") << good;
    EXPECT_EQ(out.text.find("$end"), std::string::npos) << good;
    EXPECT_TRUE(out.text.starts_with(kBannerLine)) << good;
  }
}

// A name longer than the 80 columns of the line buffer opens the file it names, not the one its
// first 80 characters name, and the output is the same as for a short name.
TEST(InputFile, TheWholeNameNamesTheFile) {
  TempDirectory dir;
  std::string eighty = dir.path() + "/";
  eighty += std::string(80 - eighty.size() - 4, 'n') + ".cif";
  ASSERT_EQ(eighty.size(), 80u);
  dir.file(fs::path(eighty).filename().string(), "data_decoy\n");
  set_old_times(eighty);
  const FileFacts before = facts_of(eighty);

  const std::string longer = eighty + ".backup_of_the_structure";
  dir.file(fs::path(longer).filename().string(), kComplete);
  ConvertedRun r = convert_with({longer});
  EXPECT_EQ(r.standard_output, convert_in_memory(kComplete).standard_output);
  EXPECT_EQ(r.outcome.standard_error, "");
  EXPECT_EQ(r.outcome.exit_status, 0);
  expect_unchanged(before, eighty);
}

}  // namespace
}  // namespace lf
