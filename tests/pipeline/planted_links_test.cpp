// Links planted by another user where the batch writes: in a folder anyone may write, someone
// else's link at the summary's name, at an output's, at a normalized file's or at a subfolder
// of the output folder never makes the batch write through it. The batch runs as the user who
// runs the tests (root in CI), the links are made by the user nobody (65534).
#include <sys/stat.h>

#include "batch_helpers.hpp"
#include "support/ordinary_user.hpp"

namespace batch_test {
namespace {

const fs::path kNormalizeCases = LATTICEFILLER_NORMALIZE_CASES_DIR;

// A link made by the user nobody, as a stranger sharing the folder would make it.
void plant_link(const std::string& target, const fs::path& at) {
  const std::string said = lf::testing_files::as_ordinary_user([&]() -> std::string {
    if (::symlink(target.c_str(), at.c_str()) != 0) return "no link at " + at.string();
    return {};
  });
  ASSERT_EQ(said, "");
  struct stat own;
  ASSERT_EQ(::lstat(at.c_str(), &own), 0);
  ASSERT_NE(own.st_uid, ::geteuid()) << "the tests must run as root to plant another's link";
}

// A folder anyone may write into, with the sticky bit, as /tmp is.
void make_shared_folder(const fs::path& folder) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 01777);
}

// What becomes of the link and of the batch.
enum class Fate {
  kBatchRefuses,  // nothing is done; the batch says why and ends with status 2
  kRowFails,      // the input's row is a failure saying why; the link stays
  kLinkReplaced,  // the file takes the link's place (the link itself goes)
};

struct PlantedCase {
  const char* what;
  const char* link;    // planted in the working folder's tree, where anyone may write
  const char* target;  // what the link leads to, from the link's folder
  std::vector<std::string> arguments;
  Fate fate;
  const char* says;  // kBatchRefuses: standard error; kRowFails: the row's stderr column
};

const PlantedCase kPlanted[] = {
    {"the summary",
     "latticefiller-summary.tsv",
     "secret/file",
     {"col"},
     Fate::kBatchRefuses,
     "latticefiller-batch: Cannot write the summary 'latticefiller-summary.tsv': "
     "'latticefiller-summary.tsv' is a symbolic link of another user; not followed\n"},
    {"an output", "col/nacl.out", "../secret/file", {"--force", "col"}, Fate::kLinkReplaced, ""},
    {"a normalized file",
     "results/col/symbols.normalized.cif",
     "../../secret/file",
     {"--force", "--fix", "--out", "results", "col"},
     Fate::kLinkReplaced,
     ""},
    {"a subfolder of the output folder",
     "results/col",
     "../secret",
     {"--out", "results", "col"},
     Fate::kRowFails,
     "Cannot write output 'results/col/nacl.out': 'results/col' is a symbolic link; not followed"},
};

// Only what the test put there stands beside the secret file.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(PlantedLinks, NoLinkAnotherUserPlantedIsWrittenThrough) {
  for (const PlantedCase& c : kPlanted) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    write_file(scratch / "col/nacl.cif",
               read_file(fs::path(LATTICEFILLER_EXAMPLES_DIR) / "nacl.cif"));
    write_file(scratch / "col/symbols.cif", read_file(kNormalizeCases / "label_symbols.cif"));
    write_file(scratch / "secret/file", "root's own\n");
    ::chmod((scratch / "secret/file").c_str(), 0600);
    for (const char* shared : {"secret", "col", "results"}) make_shared_folder(scratch / shared);
    make_shared_folder(scratch / fs::path(c.link).parent_path());
    plant_link(c.target, scratch / c.link);

    std::vector<std::string> arguments{kBatch, "-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult batch = run(arguments, {scratch.path()});
    switch (c.fate) {
      case Fate::kBatchRefuses:
        EXPECT_EQ(batch.status, 2);
        EXPECT_EQ(batch.standard_error, c.says);
        EXPECT_TRUE(fs::is_symlink(scratch / c.link));
        break;
      case Fate::kRowFails: {
        const Summary summary = read_summary(scratch / "results/latticefiller-summary.tsv");
        EXPECT_EQ(summary.row("col/nacl.cif").at("outcome"), "failed");
        EXPECT_EQ(summary.row("col/nacl.cif").at("stderr"), c.says);
        EXPECT_TRUE(fs::is_symlink(scratch / c.link));
        break;
      }
      case Fate::kLinkReplaced:
        EXPECT_EQ(batch.status, 0) << batch.standard_error;
        EXPECT_FALSE(fs::is_symlink(scratch / c.link));
        EXPECT_TRUE(fs::is_regular_file(scratch / c.link));
        break;
    }
    EXPECT_EQ(read_file(scratch / "secret/file"), "root's own\n");
    struct stat secret;
    ASSERT_EQ(::stat((scratch / "secret/file").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in(scratch / "secret"), std::vector<std::string>{"file"});
  }
}

}  // namespace
}  // namespace batch_test
