// With --fix each file written has one temporary: the output is written once it is known whether
// it is the conversion or the conversion of the normalized text, and the output's name is looked
// at before the normalized file is written beside it only for a file that was fixed.
#include "files/temporary_name.hpp"
#include "watched_batch.hpp"

namespace batch_test {
namespace {

const fs::path kCheckCases = LATTICEFILLER_CHECK_CASES_DIR;
const fs::path kNormalizeCases = LATTICEFILLER_NORMALIZE_CASES_DIR;

struct FixCase {
  fs::path input;
  std::string fix;   // the fix column worked out for the file
  int temporaries;   // the output's, and the normalized file's when it is fixed
  int output_looks;  // at the output's name
};

TEST(FixTemporaries, EachFileWrittenHasOneTemporary) {
  const std::vector<FixCase> cases = {
      {kCheckCases / "agrees.cif", "as-is", 1, 0},
      {kNormalizeCases / "label_symbols.cif", "fixed (element)", 2, 1},
  };
  for (const FixCase& c : cases) {
    Scratch scratch;
    const std::string stem = c.input.stem().string();
    write_file(scratch / ("in/" + stem + ".cif"), read_file(c.input));
    const WatchedRun watched =
        watched_batch(scratch, {"-q", "--fix", "--summary", "-", "--out", "out", "in"});
    EXPECT_EQ(watched.result.status, 0) << stem << watched.result.standard_error;
    EXPECT_NE(watched.result.standard_output.find("\t" + c.fix), std::string::npos)
        << stem << ": " << watched.result.standard_output;
    EXPECT_EQ(watched.temporaries, c.temporaries) << stem;
    EXPECT_EQ(watched.looks_at(stem + ".out"), c.output_looks) << stem;
    EXPECT_EQ(watched.looks_at(stem + ".normalized.cif"), 0) << stem;
    const std::string output = read_file(scratch / ("out/in/" + stem + ".out"));
    EXPECT_TRUE(output.ends_with("\n") && output.rfind("\n$end") != std::string::npos) << stem;
    EXPECT_EQ(fs::exists(scratch / ("out/in/" + stem + ".normalized.cif")), c.temporaries == 2);
  }
}

// A fixed file whose output's name holds someone else's file is refused before its normalized
// file is written, and leaves no temporary.
TEST(FixTemporaries, AFixedFileWhoseOutputIsRefusedWritesNothingBesideIt) {
  Scratch scratch;
  write_file(scratch / "in/label_symbols.cif", read_file(kNormalizeCases / "label_symbols.cif"));
  write_file(scratch / "out/in/label_symbols.out", "mine\n");
  const WatchedRun watched =
      watched_batch(scratch, {"-q", "--fix", "--summary", "-", "--out", "out", "in"});
  EXPECT_EQ(watched.result.status, 2);
  EXPECT_NE(watched.result.standard_output.find(
                "'out/in/label_symbols.out' exists and is not a latticefiller output; not written"),
            std::string::npos)
      << watched.result.standard_output;
  EXPECT_EQ(read_file(scratch / "out/in/label_symbols.out"), "mine\n");
  EXPECT_FALSE(fs::exists(scratch / "out/in/label_symbols.normalized.cif"));
  for (const auto& entry : fs::directory_iterator(scratch / "out/in"))
    EXPECT_FALSE(lf::files::temporary_owner(entry.path().filename().string()))
        << entry.path().filename();
}

}  // namespace
}  // namespace batch_test
