// A file written whole: placed where nothing stands, or kept from what stands at its name until
// the caller has looked and says to replace it or to give up; in every case what stands there is
// untouched until then, and no temporary is left once the file is placed or abandoned.
#include "files/whole_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/temporary_name.hpp"

namespace {

namespace fs = std::filesystem;

// A new folder for one test, removed with all it holds when the object goes. Declared before the
// WholeFile in each test, it is destroyed after it.
class Scratch {
 public:
  Scratch() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/lf-whole-file-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Scratch() {
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_text(const fs::path& path, const std::string& text) {
  // The stream is a temporary object: it is flushed and closed at the end of this statement, so
  // the text can be read back at once.
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // A file that is empty or cannot be opened gives an empty string, so callers compare with a text
  // that is not empty.
  text << file.rdbuf();
  return text.str();
}

// Names in the folder that temporary_owner recognises; the tests count these to see whether a
// temporary was kept or removed.
std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (lf::files::temporary_owner(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  return names;
}

// What may stand at the name before the file is placed, and how to tell it is still as it was.
struct Standing {
  std::string what;
  std::function<void(const Scratch&)> make;      // puts it at "x.out"
  std::function<bool(const Scratch&)> is_there;  // it still stands there as made
  // 0 where the rename succeeds; otherwise the errno value that commit must return.
  int replace_error;                             // what a rename over it says
};

std::vector<Standing> standings() {
  const auto kept_text = [](const Scratch& s) {
    // symlink_status does not follow links, so a link leading to a file with the same text would
    // not pass for the file itself.
    return fs::is_regular_file(fs::symlink_status(s / "x.out")) &&
           read_text(s / "x.out") == "old\n";
  };
  // The target is captured by value because the returned function outlives this call.
  const auto kept_link = [](const std::string& target) {
    return [target](const Scratch& s) {
      // Only the link to a file has an "elsewhere"; for the dangling link its absence satisfies
      // the last condition.
      return fs::is_symlink(s / "x.out") && fs::read_symlink(s / "x.out") == target &&
             (!fs::exists(s / "elsewhere") || read_text(s / "elsewhere") == "theirs\n");
    };
  };
  return {
      {"a file", [](const Scratch& s) { write_text(s / "x.out", "old\n"); }, kept_text, 0},
      {"a link to a file",
       [](const Scratch& s) {
         write_text(s / "elsewhere", "theirs\n");
         // The target is relative, so it resolves within the scratch folder, where the link
         // stands.
         fs::create_symlink("elsewhere", s / "x.out");
       },
       kept_link("elsewhere"), 0},
      {"a dangling link", [](const Scratch& s) { fs::create_symlink("nowhere", s / "x.out"); },
       kept_link("nowhere"), 0},
      {"a folder", [](const Scratch& s) { fs::create_directory(s / "x.out"); },
       [](const Scratch& s) { return fs::is_directory(fs::symlink_status(s / "x.out")); }, EISDIR},
  };
}

// Writes "new\n" to a temporary for "x.out" in the scratch folder, opened as `folder`.
void write_new(lf::files::WholeFile& file, const lf::files::Folder& folder) {
  // A failed ASSERT leaves only this helper, which keeps the sink from being used when no
  // temporary was made.
  ASSERT_EQ(file.create(folder, "x.out"), 0);
  file.sink().write("new\n", 4);
}

TEST(WholeFile, IsPlacedWhereNothingStandsWithItsTime) {
  Scratch scratch;
  const lf::files::Folder folder = lf::files::open_folder(scratch.path().string());
  ASSERT_TRUE(folder.is_open());
  lf::files::WholeFile file;
  write_new(file, folder);
  const struct timespec stamp = {1234567890, 123456789};
  EXPECT_EQ(file.commit(lf::files::Placing::kKeepExisting, stamp), 0);
  EXPECT_EQ(read_text(scratch / "x.out"), "new\n");
  struct stat st;
  // lstat describes the entry at the name itself and would not follow a link.
  ASSERT_EQ(::lstat((scratch / "x.out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, stamp.tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, stamp.tv_nsec);
  EXPECT_TRUE(temporaries_in(scratch.path()).empty());
}

TEST(WholeFile, WhatStandsAtTheNameStaysUntilTheCallerSays) {
  for (const Standing& standing : standings()) {
    // Both answers start from a fresh folder, since replacing changes what stands there: four
    // standings, eight runs.
    for (const bool replace : {false, true}) {
      Scratch scratch;
      standing.make(scratch);
      const lf::files::Folder folder = lf::files::open_folder(scratch.path().string());
      ASSERT_TRUE(folder.is_open());
      lf::files::WholeFile file;
      write_new(file, folder);
      const struct timespec stamp = {1234567890, 5};
      // The refusal must leave the file open to a second decision: the temporary stays, and either
      // abandon or another commit may follow.
      EXPECT_EQ(file.commit(lf::files::Placing::kKeepExisting, stamp), EEXIST) << standing.what;
      EXPECT_TRUE(standing.is_there(scratch)) << standing.what;
      EXPECT_EQ(temporaries_in(scratch.path()).size(), 1u) << standing.what << ": kept";
      if (!replace) {
        file.abandon();
        EXPECT_TRUE(standing.is_there(scratch)) << standing.what;
      } else if (standing.replace_error != 0) {
        // A plain file cannot be renamed over a folder. This failure is final, unlike EEXIST: the
        // temporary must be gone by the check at the end of the loop body.
        EXPECT_EQ(file.commit(lf::files::Placing::kReplace), standing.replace_error)
            << standing.what;
        EXPECT_TRUE(standing.is_there(scratch)) << standing.what;
      } else {
        // No time is passed here, so the one checked below can only come from the refused commit.
        EXPECT_EQ(file.commit(lf::files::Placing::kReplace), 0) << standing.what;
        // Replaced as a name: a link goes, what it led to stays.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch / "x.out"))) << standing.what;
        EXPECT_EQ(read_text(scratch / "x.out"), "new\n") << standing.what;
        // Written through the link, "new" would have landed in this file.
        if (fs::exists(scratch / "elsewhere"))
          EXPECT_EQ(read_text(scratch / "elsewhere"), "theirs\n") << standing.what;
        struct stat st;
        ASSERT_EQ(::lstat((scratch / "x.out").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, stamp.tv_sec) << standing.what << ": the time given first";
        EXPECT_EQ(st.st_mtim.tv_nsec, stamp.tv_nsec) << standing.what;
      }
      // The WholeFile is still alive here, so abandon or the second commit must have removed the
      // temporary, not the destructor.
      EXPECT_TRUE(temporaries_in(scratch.path()).empty()) << standing.what;
    }
  }
}

TEST(WholeFile, AKeptTemporaryGoesWithItsOwner) {
  Scratch scratch;
  write_text(scratch / "x.out", "old\n");
  const lf::files::Folder folder = lf::files::open_folder(scratch.path().string());
  {
    lf::files::WholeFile file;
    write_new(file, folder);
    // After this the block ends with neither a replacement nor abandon, which leaves the clean-up
    // to the destructor alone.
    ASSERT_EQ(file.commit(lf::files::Placing::kKeepExisting), EEXIST);
  }
  EXPECT_TRUE(temporaries_in(scratch.path()).empty());
  EXPECT_EQ(read_text(scratch / "x.out"), "old\n");
}

TEST(WholeFile, APlacedOrAbandonedFileCannotBeCommittedAgain) {
  Scratch scratch;
  const lf::files::Folder folder = lf::files::open_folder(scratch.path().string());
  lf::files::WholeFile placed;
  write_new(placed, folder);
  ASSERT_EQ(placed.commit(lf::files::Placing::kKeepExisting), 0);
  // kReplace is asked for so that the name being taken cannot be the cause: the object has no
  // temporary left to place, hence EBADF and not EEXIST.
  EXPECT_EQ(placed.commit(lf::files::Placing::kReplace), EBADF);
  lf::files::WholeFile abandoned;
  // "x.out" already stands from the first file, yet create succeeds, because it makes a temporary
  // and the name matters only at commit.
  write_new(abandoned, folder);
  abandoned.abandon();
  EXPECT_EQ(abandoned.commit(lf::files::Placing::kReplace), EBADF);
  EXPECT_EQ(read_text(scratch / "x.out"), "new\n");
  EXPECT_TRUE(temporaries_in(scratch.path()).empty());
}

}  // namespace
