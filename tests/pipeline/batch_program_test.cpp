// latticefiller-batch run as a program on small collections made for each test.
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "batch_helpers.hpp"

namespace batch_test {
namespace {

// Runs the batch program as a child process on files laid out in a scratch folder, then checks its
// exit status, standard error, summary rows and output files. The reference for an output is the
// single-file program run on the same input, so both programs are held to the same bytes. Two
// helpers start the child without waiting for it at once: one reads from a pseudo-terminal, the
// other sends a signal midway. Tests share no state, since each makes its own Scratch, and inputs
// are named relative to it so that summary paths can be compared literally.
const fs::path kCases = LATTICEFILLER_CASES_DIR;
const fs::path kExamples = LATTICEFILLER_EXAMPLES_DIR;

std::string nacl() {
  return read_file(kExamples / "nacl.cif");
}
std::string case_input(const std::string& name) {
  return read_file(kCases / name / "input.cif");
}

// The scratch folder is the working directory, so the name is given as the batch sees it. The exit
// status is not looked at, because some inputs are meant to fail and their partial output is still
// the reference.
std::string single_output(const fs::path& directory, const std::string& name) {
  return run({kSingle, name}, {directory}).standard_output;
}

TEST(BatchProgram, SummaryOfOneFileOfEachOutcome) {
  Scratch scratch;
  write_file(scratch / "in/complete.cif", nacl());
  write_file(scratch / "in/stopped.cif", "");
  write_file(scratch / "in/no-structure.cif", case_input("sites_no_cell_block"));
  write_file(scratch / "in/failed.cif", case_input("driver_end_of_file"));
  // The batch itself ends with 1 although one of its files ends with 2: a file's own status stays
  // in its row.
  RunResult batch = run_batch(scratch.path(), {"in"});
  EXPECT_EQ(batch.status, 1);
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  // The whole header is compared in order, so a column added, dropped or moved shows here.
  EXPECT_EQ(summary.columns, (std::vector<std::string>{
                                 "path", "outcome", "exit_status", "stderr", "operations", "sites",
                                 "atoms", "partial_occupancy", "not_an_operation",
                                 "unidentified_character", "kdum_error", "translation_in_fifths",
                                 "unreadable_row", "microseconds", "disposition", "output"}));
  // Rows come in path order, not in the order the files were written above.
  EXPECT_EQ(summary.paths(), (std::vector<std::string>{"in/complete.cif", "in/failed.cif",
                                                       "in/no-structure.cif", "in/stopped.cif"}));
  const struct {
    const char* path;
    const char* outcome;
    const char* status;
    const char* stderr_text;
  } expected[] = {
      {"in/complete.cif", "complete", "0", ""},
      {"in/failed.cif", "failed", "2", "End of file"},
      {"in/no-structure.cif", "no-structure", "0", ""},
      {"in/stopped.cif", "stopped", "0", "STOP no ABC"},
  };
  for (const auto& e : expected) {
    const auto& row = summary.row(e.path);
    EXPECT_EQ(row.at("outcome"), e.outcome) << e.path;
    EXPECT_EQ(row.at("exit_status"), e.status) << e.path;
    EXPECT_EQ(row.at("stderr"), e.stderr_text) << e.path;
    EXPECT_FALSE(row.at("microseconds").empty()) << e.path;
    EXPECT_EQ(row.at("disposition"), "converted") << e.path;
    std::string out = e.path;
    // Swaps the last four characters: "in/complete.cif" has 15, so the change starts at 11 and
    // gives "in/complete.out".
    out.replace(out.size() - 4, 4, ".out");
    EXPECT_EQ(row.at("output"), out);
    // Holds for the failed and stopped files too: what the single program printed before it ended
    // must be in the .out file.
    EXPECT_EQ(read_file(scratch / out), single_output(scratch.path(), e.path)) << e.path;
  }
  const auto& complete = summary.row("in/complete.cif");
  EXPECT_EQ(complete.at("operations"), "5");
  EXPECT_EQ(complete.at("sites"), "2");
  EXPECT_EQ(complete.at("atoms"), "8");
  // Not on a terminal: no progress line; each file that did not complete with its reason, in
  // path order, then the totals.
  const std::vector<std::string> lines = split(batch.standard_error, '\n');
  // Three reasons, the totals, and the empty piece that split leaves after the final newline make
  // five.
  ASSERT_EQ(lines.size(), 5u) << batch.standard_error;
  EXPECT_EQ(lines[0], "latticefiller-batch: in/failed.cif: failed: End of file");
  // This file's stderr field is empty, so the reason shown has to come from the batch program and
  // not from the row.
  EXPECT_EQ(lines[1],
            "latticefiller-batch: in/no-structure.cif: no-structure: no _cell_length_a found");
  EXPECT_EQ(lines[2], "latticefiller-batch: in/stopped.cif: stopped: STOP no ABC");
  // The text between start and end is the elapsed time, which differs from run to run.
  EXPECT_TRUE(lines[3].starts_with("4 files in ")) << lines[3];
  EXPECT_TRUE(lines[3].ends_with("complete 1, stopped 1, no-structure 1, failed 1")) << lines[3];
  EXPECT_EQ(lines[4], "");
}

TEST(BatchProgram, AllCompleteIsExitStatusZeroAndQuietWritesNothing) {
  Scratch scratch;
  write_file(scratch / "a.cif", nacl());
  RunResult batch = run_batch(scratch.path(), {"--quiet", "a.cif"});
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.standard_error, "");
  EXPECT_EQ(batch.standard_output, "");
}

// Everything the program writes to standard error when that is a terminal.
std::string standard_error_on_a_terminal(const fs::path& directory,
                                         const std::vector<std::string>& arguments) {
  // O_NOCTTY keeps this from becoming the controlling terminal of the test process.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The ASSERT macros return without a value, which a function returning a string cannot do, so
  // this can only be an EXPECT.
  EXPECT_GE(terminal, 0);
  ::grantpt(terminal);
  ::unlockpt(terminal);
  std::vector<std::string> command = {kBatch};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // The child's standard error is opened by the name of the terminal's other end, which has to be
  // granted and unlocked first.
  const pid_t pid = start(command, {directory}, "/dev/null", ::ptsname(terminal));
  std::string text;
  char buffer[4096];
  // Reads before waiting: a terminal buffers little, and a child with more to write would block
  // while the test waited for its exit. On Linux the read fails once the child has closed its end,
  // and that ends the loop just as a zero would.
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  EXPECT_EQ(wait_for(pid), 0);
  ::close(terminal);
  return text;
}

TEST(BatchProgram, ProgressIsDrawnOnlyOnATerminalAndQuietSilencesIt) {
  Scratch scratch;
  write_file(scratch / "a.cif", nacl());
  const std::string shown = standard_error_on_a_terminal(scratch.path(), {"a.cif"});
  // A carriage return followed by the sequence that erases to the end of the line.
  EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << "the progress line is cleared at the end";
  EXPECT_NE(shown.find("1 file in "), std::string::npos) << shown;
  EXPECT_EQ(standard_error_on_a_terminal(scratch.path(), {"--quiet", "a.cif"}), "");
}

TEST(BatchProgram, ShardsSplitTheSortedListWithoutOverlap) {
  Scratch scratch;
  // The numbers are not padded, so the sorted list differs from the counting order: f10.cif comes
  // before f2.cif.
  for (int i = 0; i < 23; ++i) write_file(scratch / ("in/f" + std::to_string(i) + ".cif"), nacl());
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--summary", "all.tsv", "in"}).status, 0);
  const std::vector<std::string> all = read_summary(scratch / "all.tsv").paths();
  // The loops below index into this list, so a wrong size has to end the test here.
  ASSERT_EQ(all.size(), 23u);
  std::vector<std::string> joined;
  for (int k = 0; k < 4; ++k) {
    const std::string name = "shard" + std::to_string(k) + ".tsv";
    ASSERT_EQ(run_batch(scratch.path(),
                        {"-q", "--shard", std::to_string(k) + "/4", "--summary", name, "in"})
                  .status,
              0);
    const std::vector<std::string> shard = read_summary(scratch / name).paths();
    // Shard k takes every fourth path starting at k. With 23 files shard 0 gets positions 0, 4,
    // ... 20 and shard 3 gets 3, 7, ... 19, so the sizes are 6, 6, 6 and 5.
    for (std::size_t i = 0; i < shard.size(); ++i) EXPECT_EQ(shard[i], all[k + 4 * i]);
    joined.insert(joined.end(), shard.begin(), shard.end());
  }
  // Sorting keeps duplicates, so equality rules out both a path missing from all shards and one
  // taken twice.
  std::sort(joined.begin(), joined.end());
  EXPECT_EQ(joined, all);
}

TEST(BatchProgram, OutMirrorsRelativePathsAndLeavesInputsAsTheyWere) {
  Scratch scratch;
  write_file(scratch / "in/x/a.cif", nacl());
  // The upper-case ending is accepted as well, and is replaced by .out in the same way.
  write_file(scratch / "in/y/z/B.CIF", case_input("sites_no_cell_block"));
  // Taken before the run, because rewriting the input with the same bytes would pass the
  // comparison of contents.
  const auto before = fs::last_write_time(scratch / "in/x/a.cif");
  RunResult batch = run_batch(scratch.path(), {"-q", "--out", "results", "in"});
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(read_file(scratch / "results/in/x/a.out"), single_output(scratch.path(), "in/x/a.cif"));
  EXPECT_EQ(read_file(scratch / "results/in/y/z/B.out"),
            single_output(scratch.path(), "in/y/z/B.CIF"));
  // The summary moves into the output folder, but its paths still name the inputs without that
  // folder.
  EXPECT_EQ(read_summary(scratch / "results/latticefiller-summary.tsv").paths(),
            (std::vector<std::string>{"in/x/a.cif", "in/y/z/B.CIF"}));
  EXPECT_FALSE(fs::exists(scratch / "in/x/a.out"));
  EXPECT_FALSE(fs::exists(scratch / "latticefiller-summary.tsv"));
  EXPECT_EQ(read_file(scratch / "in/x/a.cif"), nacl());
  EXPECT_EQ(fs::last_write_time(scratch / "in/x/a.cif"), before);
}

TEST(BatchProgram, AnOutputThatIsAnInputIsRefused) {
  Scratch scratch;
  write_file(scratch / "x.cif", nacl());
  write_file(scratch / "y.cif", nacl());
  write_file(scratch / "h.cif", nacl());
  // Writing x.out through this link would overwrite y.cif, which is itself an input of the batch.
  fs::create_symlink("y.cif", scratch / "x.out");
  // A hard link has no target to follow: h.out and y.cif are two names of one file, so comparing
  // names cannot reveal it.
  fs::create_hard_link(scratch / "y.cif", scratch / "h.out");
  RunResult batch = run_batch(scratch.path(), {"-q", "."});
  // A refused output gives 2, where a file that merely fails to convert gives 1.
  EXPECT_EQ(batch.status, 2);
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  EXPECT_EQ(summary.row("x.cif").at("outcome"), "failed");
  EXPECT_EQ(summary.row("x.cif").at("stderr"), "Output 'x.out' is an input; not written");
  EXPECT_EQ(summary.row("h.cif").at("stderr"), "Output 'h.out' is an input; not written");
  EXPECT_EQ(summary.row("y.cif").at("outcome"), "complete");
  EXPECT_EQ(read_file(scratch / "y.cif"), nacl());

  // The summary or the output folder on an input: nothing is done at all.
  fs::remove(scratch / "y.out");
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--summary", "y.cif", "y.cif"},
        std::vector<std::string>{"--out", "y.cif", "y.cif"}}) {
    RunResult refused = run_batch(scratch.path(), arguments);
    EXPECT_EQ(refused.status, 2) << arguments[0];
    EXPECT_NE(refused.standard_error.find("y.cif"), std::string::npos) << refused.standard_error;
    EXPECT_EQ(read_file(scratch / "y.cif"), nacl());
    EXPECT_FALSE(fs::exists(scratch / "y.out"));
  }
}

// Run as an ordinary user even when the tests run as root, for whom permissions do not hold.
TEST(BatchProgram, WhatCannotBeReadIsAFailedRowAndTheBatchGoesOn) {
  Scratch scratch;
  write_file(scratch / "ok.cif", nacl());
  write_file(scratch / "secret.cif", nacl());
  ::chmod((scratch / "secret.cif").c_str(), 0);
  // The file is made first, since an ordinary user could not add it once the folder has no
  // permissions.
  write_file(scratch / "locked/z.cif", nacl());
  ::chmod((scratch / "locked").c_str(), 0);
  // The link names itself, so opening it can never reach a file.
  fs::create_symlink("loop.cif", scratch / "loop.cif");
  write_file(scratch / "tree/t.cif", nacl());
  fs::create_directories(scratch / "tree/sub");
  // The target is resolved from the link's own folder, tree/sub, so it leads to tree, which
  // contains the link. With --follow the walk would go round without end unless it noticed.
  fs::create_symlink("..", scratch / "tree/sub/back");
  write_file(scratch / "notes.txt", nacl());
  ::chmod(scratch.path().c_str(), 0777);
  // Outputs are written beside their inputs, so the other user needs write access here, whatever
  // the umask of the tests.
  for (const char* folder : {"tree", "tree/sub"}) ::chmod((scratch / folder).c_str(), 0777);

  // The programs are copied to where the ordinary user can surely run them.
  fs::create_directories(scratch / "bin");
  fs::copy_file(kBatch, scratch / "bin/batch");
  fs::copy_file(kSingle, scratch / "bin/single");
  const RunOptions unprivileged{scratch.path(), true};
  RunResult batch = run({(scratch / "bin/batch").string(), "-q", "--follow", "ok.cif", "secret.cif",
                         "locked", "loop.cif", "tree", "notes.txt", "missing.cif"},
                        unprivileged);
  // These two statuses stand for a failed set-up and are ruled out first, so that they are not
  // mistaken for the batch's own result.
  ASSERT_NE(batch.status, 122) << "could not run as the user nobody";
  ASSERT_NE(batch.status, 123) << "the user nobody could not run the program";
  EXPECT_EQ(batch.status, 1) << batch.standard_error;
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  const std::pair<const char*, const char*> failures[] = {
      {"locked", "Cannot read folder 'locked': Permission denied"},
      {"loop.cif", "Cannot open 'loop.cif': Too many levels of symbolic links"},
      {"missing.cif", "File 'missing.cif' does not exist"},
      {"notes.txt", "'notes.txt' is not a CIF file (the name does not end in .cif or .cif.gz)"},
      {"secret.cif", "Permission denied trying to open file 'secret.cif'"},
      {"tree/sub/back",
       "Symbolic link loop: 'tree/sub/back' leads back to a folder that contains it"},
  };
  for (const auto& [path, text] : failures) {
    EXPECT_EQ(summary.row(path).at("outcome"), "failed") << path;
    EXPECT_EQ(summary.row(path).at("exit_status"), "2") << path;
    EXPECT_EQ(summary.row(path).at("stderr"), text) << path;
  }
  EXPECT_EQ(summary.row("ok.cif").at("outcome"), "complete");
  EXPECT_EQ(summary.row("tree/t.cif").at("outcome"), "complete");
  // The six failures above and the two converted files. The locked folder counts once, under its
  // own name, because z.cif inside it cannot be listed.
  EXPECT_EQ(summary.rows.size(), 8u);
  // Trying to open a missing input must not create it.
  EXPECT_FALSE(fs::exists(scratch / "missing.cif"));
  // The single-file run says the same of the unreadable file.
  RunResult single = run({(scratch / "bin/single").string(), "secret.cif"}, unprivileged);
  // The summary holds messages in escaped form, so the raw text is escaped before the two are
  // compared.
  EXPECT_EQ(escaped(single.standard_error), summary.row("secret.cif").at("stderr"));
}

// Looks only at the folder itself, not below it, and counts a name that has the part anywhere in
// it.
std::size_t count_files(const fs::path& folder, const std::string& part) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    n += entry.path().filename().string().find(part) != std::string::npos;
  return n;
}

// Stops a batch of many files with `signal_number` soon after it started: the files in flight
// finish, nothing is left half-done, and the summary lists every file.
void expect_a_stop_by(int signal_number, const std::string& name) {
  Scratch scratch;
  // Enough files that two threads are still at work when the signal arrives; a batch that finished
  // first would fail the test further down.
  constexpr int kFiles = 5000;
  fs::create_directories(scratch / "many");
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    // Five padded digits make the text order equal to the counting order, so row i of the summary
    // is file i.
    std::snprintf(name, sizeof name, "many/f%05d.cif", i);
    fs::copy_file(kExamples / "nacl.cif", scratch / name);
  }
  // The inputs are all copies of one file, so one reference serves for every output.
  const std::string expected = single_output(scratch.path(), "many/f00000.cif");
  const pid_t pid = start({kBatch, "-q", "-j", "2", "many"}, {scratch.path()},
                          scratch / "stdout.txt", scratch / "stderr.txt");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The first output shows that converting has begun; a signal sent earlier could leave nothing
  // converted. The deadline keeps a batch that never writes it from hanging the test.
  while (!fs::exists(scratch / "many/f00000.out") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ::kill(pid, signal_number);
  // The usual shell convention: SIGHUP gives 129, SIGINT 130 and SIGTERM 143.
  EXPECT_EQ(wait_for(pid), 128 + signal_number);

  // A row for every file: those converted, each output whole, and those not run.
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  ASSERT_EQ(summary.rows.size(), static_cast<std::size_t>(kFiles));
  std::size_t converted = 0;
  for (std::size_t i = 0; i < summary.rows.size(); ++i) {
    char name[32];
    // Without the ending, so that both the input and the output name can be built from it.
    std::snprintf(name, sizeof name, "many/f%05zu", i);
    const auto& row = summary.rows[i];
    ASSERT_EQ(row.at("path"), std::string(name) + ".cif");
    if (row.at("outcome") == "not-run") {
      // A file not run has empty fields rather than zeros, so it cannot be read as a success with
      // status 0.
      EXPECT_EQ(row.at("output"), "");
      EXPECT_EQ(row.at("exit_status"), "");
      EXPECT_FALSE(fs::exists(scratch / (std::string(name) + ".out"))) << name;
      continue;
    }
    ++converted;
    ASSERT_EQ(row.at("outcome"), "complete");
    ASSERT_EQ(read_file(scratch / (std::string(name) + ".out")), expected) << name;
  }
  EXPECT_GT(converted, 0u);
  EXPECT_LT(converted, static_cast<std::size_t>(kFiles)) << "finished before the signal";
  // With the rows already matched to their outputs, an equal count means there is no .out file
  // without a converted row.
  EXPECT_EQ(count_files(scratch / "many", ".out"), converted);
  EXPECT_EQ(count_files(scratch / "many", ".lf-"), 0u) << "temporaries left";
  // Here name is the parameter again, which the buffers in the loops hid. The line appears
  // although -q was given.
  EXPECT_NE(read_file(scratch / "stderr.txt").find("stopped by " + name + "; "), std::string::npos);
}

TEST(BatchProgram, AnInterruptFinishesTheFilesInFlightAndWritesTheirSummary) {
  expect_a_stop_by(SIGINT, "SIGINT");
}

// A lost terminal or a job scheduler's signal as well.
TEST(BatchProgram, AHangupOrTerminationStopsTheBatchAsAnInterruptDoes) {
  // Each call has its own Scratch, so the second starts from unconverted files.
  expect_a_stop_by(SIGHUP, "SIGHUP");
  expect_a_stop_by(SIGTERM, "SIGTERM");
}

TEST(BatchProgram, UsageErrorsAreExitStatusTwo) {
  Scratch scratch;
  write_file(scratch / "a.cif", nacl());
  const struct {
    std::vector<std::string> arguments;
    const char* says;  // the start of standard error
  } cases[] = {
      {{}, "latticefiller-batch: No input"},
      {{"--shard", "4/4", "a.cif"}, "latticefiller-batch: --shard: expected K/N, "},
      {{"--shard", "x", "a.cif"}, "latticefiller-batch: --shard: expected K/N, "},
      {{"-j", "0", "a.cif"},
       "latticefiller-batch: -j: expected a whole number of threads from 1 to 65536, got '0'\n"},
      {{"-j", "abc", "a.cif"},
       "latticefiller-batch: -j: expected a whole number of threads from 1 to 65536, got "
       "'abc'\n"},
      {{"--no-such-option", "a.cif"}, "The following argument"},
      {{"--from", "no-list.txt"}, "latticefiller-batch: Cannot read the list 'no-list.txt'"},
      // An empty name (an unset variable in a script) is refused before anything is done.
      {{"--summary", "s.tsv", ""}, "latticefiller-batch: an empty path names no file"},
      {{"a.cif", "", "--out", "o"}, "latticefiller-batch: an empty path names no file"},
      {{"--summary", "", "a.cif"}, "latticefiller-batch: --summary: an empty file name"},
  };
  // Shards count from 0, so 4/4 is as wrong as a word that is no number. Only the start of the
  // message is compared, except where the expected text runs to the newline and so fixes the first
  // line whole.
  for (const auto& c : cases) {
    RunResult batch = run_batch(scratch.path(), c.arguments);
    // The first case has no arguments at all, so there is no first one to show.
    const std::string shown = c.arguments.empty() ? "" : c.arguments[0];
    EXPECT_EQ(batch.status, 2) << shown;
    EXPECT_TRUE(batch.standard_error.starts_with(c.says)) << batch.standard_error;
  }
  // Checked once after all cases: none of the refused command lines may have converted a.cif or
  // left a summary or output folder.
  EXPECT_FALSE(fs::exists(scratch / "a.out"));
  EXPECT_FALSE(fs::exists(scratch / "s.tsv"));
  EXPECT_FALSE(fs::exists(scratch / "o"));
  RunResult version = run_batch(scratch.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.standard_output.starts_with("latticefiller-batch"))
      << version.standard_output;
  RunResult help = run_batch(scratch.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.standard_output.find("--shard"), std::string::npos);
}

TEST(BatchProgram, FromTakesAListOfPathsOrStandardInput) {
  Scratch scratch;
  write_file(scratch / "a.cif", nacl());
  write_file(scratch / "d/b.cif", nacl());
  // The second entry is a folder, which is searched just as it would be on the command line.
  write_file(scratch / "list.txt", "a.cif\nd\n");
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--from", "list.txt"}).status, 0);
  EXPECT_EQ(read_summary(scratch / "latticefiller-summary.tsv").paths(),
            (std::vector<std::string>{"a.cif", "d/b.cif"}));
  // Otherwise the second half could pass on the summary of the first run.
  fs::remove(scratch / "latticefiller-summary.tsv");
  // A shell is used for the redirection that feeds the list to standard input.
  RunResult from_stdin =
      run({"/bin/sh", "-c", kBatch + " -q --from - < list.txt"}, {scratch.path()});
  ASSERT_EQ(from_stdin.status, 0) << from_stdin.standard_error;
  EXPECT_EQ(read_summary(scratch / "latticefiller-summary.tsv").paths(),
            (std::vector<std::string>{"a.cif", "d/b.cif"}));
}

}  // namespace
}  // namespace batch_test
