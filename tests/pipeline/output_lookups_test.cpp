// The batch looks at what stands at an output's name only when it has to: a resume, which keeps
// what is up to date, looks before converting; any other batch writes the output first and looks
// only when the rename that will not replace finds something there. The batch is watched with
// strace (a leak check cannot run under it), which sees every call that names a file, also one
// that fails (watched_batch.hpp).
#include "files/temporary_name.hpp"
#include "watched_batch.hpp"

namespace batch_test {
namespace {

const fs::path kExamples = LATTICEFILLER_EXAMPLES_DIR;

const std::vector<std::string> kNames = {"nacl", "rutile"};

void write_inputs(const Scratch& scratch) {
  for (const std::string& name : kNames)
    write_file(scratch / ("in/" + name + ".cif"), read_file(kExamples / (name + ".cif")));
}

std::string single_output(const Scratch& scratch, const std::string& name) {
  return run({kSingle, "in/" + name + ".cif"}, {scratch.path()}).standard_output;
}

struct LookCase {
  std::string what;
  std::vector<std::string> first;  // the arguments of a batch run before, if any
  std::vector<std::string> watched;
  int looks_each;  // at every output's name during the watched run
  int reads_each;  // of every output found there: its first line, and its last to resume
  std::string disposition;
};

TEST(OutputLookups, AnOutputsNameIsLookedAtOnlyWhenSomethingStandsThereOrToResume) {
  const std::vector<std::string> plain = {"-q", "--out", "out", "in"};
  const std::vector<std::string> resume = {"-q", "--skip-existing", "--out", "out", "in"};
  const std::vector<std::string> checked = {"-q", "--check", "--out", "out", "in"};
  const std::vector<LookCase> cases = {
      {"a fresh batch", {}, plain, 0, 0, "converted"},
      {"a fresh batch with the check", {}, checked, 0, 0, "converted"},
      {"a fresh resume", {}, resume, 1, 0, "converted"},
      {"over its own outputs", plain, plain, 1, 1, "converted"},
      {"a resume over its own outputs", plain, resume, 1, 2, "skipped"},
  };
  for (const LookCase& c : cases) {
    Scratch scratch;
    write_inputs(scratch);
    if (!c.first.empty()) ASSERT_EQ(run_batch(scratch.path(), c.first).status, 0) << c.what;
    const WatchedRun watched = watched_batch(scratch, c.watched);
    ASSERT_EQ(watched.result.status, 0) << c.what << watched.result.standard_error;
    EXPECT_EQ(watched.output_reads, c.reads_each * static_cast<int>(kNames.size())) << c.what;
    const Summary summary = read_summary(scratch / "out/latticefiller-summary.tsv");
    for (const std::string& name : kNames) {
      const std::string output = name + ".out";
      EXPECT_EQ(watched.looks_at(output), c.looks_each) << c.what << ": " << output;
      EXPECT_EQ(watched.looks_at(name + ".cif"), 1) << c.what << ": the input opened once";
      EXPECT_EQ(read_file(scratch / ("out/in/" + output)), single_output(scratch, name))
          << c.what << ": " << output;
      EXPECT_EQ(summary.row("in/" + name + ".cif").at("disposition"), c.disposition) << c.what;
    }
  }
}

// What the rename finds is looked at and judged as a resume judges it before converting: someone
// else's file is kept and named, its row is the row of an output refused before converting, and
// the other outputs are written without a look.
TEST(OutputLookups, SomeonesFileFoundByTheRenameIsKeptAndNamed) {
  std::map<std::string, std::string> refused_row;  // of a resume, which looks first
  for (const bool resume : {true, false}) {
    Scratch scratch;
    write_inputs(scratch);
    write_file(scratch / "out/in/nacl.out", "mine\n");
    std::vector<std::string> arguments = {"-q", "--out", "out", "in"};
    if (resume) arguments.insert(arguments.begin(), "--skip-existing");
    const WatchedRun watched = watched_batch(scratch, arguments);
    EXPECT_EQ(watched.result.status, 2) << watched.result.standard_error;
    EXPECT_EQ(watched.looks_at("nacl.out"), 1) << resume;
    EXPECT_EQ(watched.looks_at("rutile.out"), resume ? 1 : 0) << resume;
    EXPECT_EQ(read_file(scratch / "out/in/nacl.out"), "mine\n");
    EXPECT_EQ(read_file(scratch / "out/in/rutile.out"), single_output(scratch, "rutile"));
    const Summary summary = read_summary(scratch / "out/latticefiller-summary.tsv");
    const auto& row = summary.row("in/nacl.cif");
    EXPECT_EQ(row.at("outcome"), "failed");
    EXPECT_EQ(row.at("stderr"),
              "'out/in/nacl.out' exists and is not a latticefiller output; not written");
    if (resume)
      refused_row = row;
    else
      EXPECT_EQ(row, refused_row) << "nothing of the conversion thrown away";
    for (const auto& entry : fs::directory_iterator(scratch / "out/in"))
      EXPECT_FALSE(lf::files::temporary_owner(entry.path().filename().string()))
          << entry.path().filename();
  }
}

}  // namespace
}  // namespace batch_test
