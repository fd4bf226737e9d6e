// The run driver: the command line, the input open, the run record at start-up, the
// ways a run ends, and the plain reads that end it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/conversion/command_line.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/run/conversion.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "support/conversion_runs.hpp"

namespace fs = std::filesystem;

namespace lf {
namespace {

using namespace testing_runs;

// Checks how a conversion starts, what it leaves in its record, and how it ends, from the command
// line down to single reads. An ending travels as a RunEnd exception; the tests catch it through
// ending or look at the RunOutcome that a whole run returns. Runs go either through convert_with,
// which takes command-line arguments, or through convert_bytes, which takes the input as text and
// can reuse a record. Many texts in the record have a fixed width, so expected values are padded
// with blanks to their full length.
std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Calls run and turns the RunEnd it throws into a plain outcome that can be compared. Other
// exceptions pass through and fail the test.
template <class F>
RunOutcome ending(F run) {
  try {
    run();
  } catch (const RunEnd& end) {
    return end.outcome();
  }
  RunOutcome unended;
  // Reached only when run returns normally. The tests expect status 0 or 2, so -1 makes their
  // comparison fail instead of letting a missing ending go unnoticed.
  unended.exit_status = -1;
  unended.standard_error = "the run did not end";
  return unended;
}

// ---- Run record -----------------------------------------------------------------------------

// The small fields start every run with their start-up values; the tables hold none (a run
// writes each entry before reading it), so only operation 1 is set there.
void expect_start_up_values(const RunRecord& record) {
  EXPECT_TRUE(record.line.is_blank());
  EXPECT_FALSE(record.trace);
  // 13 characters and 67 blanks: the word is 80 wide, and view() gives the padding too.
  EXPECT_EQ(record.word.view(), std::string("error reading") + blanks(67));
  EXPECT_EQ(record.ios, 0);
  EXPECT_FALSE(record.lengths_found);
  EXPECT_FALSE(record.angles_found);
  EXPECT_FALSE(record.cell_found);
  for (double v :
       {record.cell_a, record.cell_b, record.cell_c, record.alpha, record.beta, record.gamma})
    EXPECT_EQ(v, 0.0);
  for (auto& row : record.cell_vectors)
    for (double v : row) EXPECT_EQ(v, 0.0);
  // Operation 1 is the identity.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(record.ops[0].m[r][c], r == c ? 1.0 : 0.0);
  // The identity in ops[0] is present but not counted, so a run that reads no operation still
  // reports none.
  EXPECT_EQ(record.nops, 0);
  // 22 characters and 8 blanks make the full width of 30.
  EXPECT_EQ(record.op_text.view(), std::string("no symmetry operations") + blanks(8));
  EXPECT_TRUE(record.prev_op_text.is_blank());
  EXPECT_EQ(record.quoted_count, 0);
  EXPECT_FALSE(record.op_num);
  for (auto& row : record.coefficients)
    for (int v : row) EXPECT_EQ(v, 0);
  for (int v : record.trans_twelfths) EXPECT_EQ(v, 0);
  EXPECT_EQ(record.letter_index, 0);
  EXPECT_EQ(record.kdum, 0);
  EXPECT_EQ(record.nsites, 0);
  EXPECT_EQ(record.natoms, 0);
  EXPECT_FALSE(record.half_coordinate);
  EXPECT_FALSE(record.partial_occupancy);
  // One sum stands for the six counters; as long as none is negative, zero means that each of them
  // is zero.
  EXPECT_EQ(record.warnings.partial_occupancy + record.warnings.not_an_operation +
                record.warnings.unidentified_character + record.warnings.kdum_error +
                record.warnings.translation_in_fifths + record.warnings.unreadable_row,
            0);
}

// A newly built record must already be ready for a run, without a call of reset.
TEST(RunRecord, StartUpValues) {
  auto record = std::make_unique<RunRecord>();
  expect_start_up_values(*record);
}

// Fills a record by a real run, resets it and applies the same checks as for a new one, so a field
// that reset forgets shows up if this run changed it.
TEST(RunRecord, ResetGivesStartUpValuesAgain) {
  auto record = std::make_unique<RunRecord>();
  StringSink out;
  // The text is chosen to disturb many fields: lengths and angles, an operation with a stray
  // character, a translation of one half, a partly occupied site, a row that cannot be read, and
  // the trace switched on.
  convert_bytes(
      "data_x\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_equiv_pos_as_xyz\n'x,y,z?'\n"
      "'1/2-x,-y,z'\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
      "O1 0.5 0.2 0.3 0.01 0.5\nH1 1 ?\n",
      true, out, *record);
  // Shows that the run really changed the record, or the reset would prove little. O1 gives two
  // atoms: x = 0.5 becomes 1/2 - 0.5 = 0 and y = 0.2 becomes 0.8 under the second operation.
  ASSERT_EQ(record->natoms, 2);
  ASSERT_TRUE(record->partial_occupancy);
  record->reset();
  expect_start_up_values(*record);
}

// ---- Run endings ----------------------------------------------------------------------------

TEST(RunEnd, EachEndingGivesItsStatusAndStandardError) {
  // The three ways to end by hand: a stop text gets "STOP " in front and status 0, a quiet end
  // writes nothing and has status 0, and a runtime error writes its message as it is with status
  // 2.
  RunOutcome stop = ending([] { stop_with_text(StopReason::kNoAbc); });
  EXPECT_EQ(stop.exit_status, 0);
  EXPECT_EQ(stop.standard_error, "STOP no ABC\n");
  RunOutcome quiet = ending([] { quiet_end(); });
  EXPECT_EQ(quiet.exit_status, 0);
  EXPECT_EQ(quiet.standard_error, "");
  RunOutcome error = ending([] { runtime_error_end(StopReason::kEndOfFile, "End of file"); });
  EXPECT_EQ(error.exit_status, 2);
  EXPECT_EQ(error.standard_error, "End of file\n");
}

// Every run carries the reason it ended where it did, as a value: the place the run stopped
// decides it, not the text on standard error.
TEST(RunEnd, EachEndingCarriesItsReason) {
  // The inputs below are put together from these pieces, so that each one leaves out or spoils the
  // part whose absence should decide the reason.
  const std::string cell = "_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n";
  const std::string list = "_symmetry_equiv_pos_as_xyz\n'x,y,z'\n";
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  std::string many_operations = cell + "_symmetry_equiv_pos_as_xyz\n";
  // 197 operation lines are enough to be refused; the test does not show whether one fewer would
  // pass.
  for (int i = 0; i < 197; ++i) many_operations += "'x,y,z'\n";
  std::string many_sites = cell + list + sites;
  // One row more than the ten thousand that fit. The reason is the same one as for too many cell
  // atoms.
  for (int i = 0; i < 10001; ++i) many_sites += "C1 0.1 0.2 0.3\n";
  struct Case {
    const char* what;
    std::string bytes;
    StopReason reason;
    Ending ending;
  };
  // The endings fall into four groups: a finished run, a stop with its reason, a file without any
  // cell, and a failure. The same cell and list without sites end as a failure, because the file
  // runs out while more lines are needed.
  const Case cases[] = {
      {"complete", cell + list + sites + "C1 0.1 0.2 0.3\n", StopReason::kNone, Ending::kComplete},
      {"nothing", "", StopReason::kNoAbc, Ending::kStopped},
      {"lengths only", cell, StopReason::kSymmetryOpXyz, Ending::kStopped},
      {"no cell anywhere", list + sites, StopReason::kNoCellFound, Ending::kNoStructure},
      {"too many operations", many_operations, StopReason::kTooManyOperations, Ending::kStopped},
      {"too many sites", many_sites, StopReason::kTooManyAtoms, Ending::kStopped},
      {"end inside the list", cell + list, StopReason::kEndOfFile, Ending::kFailed},
      {"bad cell value", "_cell_length_a ?\n", StopReason::kBadValue, Ending::kFailed},
  };
  for (const Case& c : cases) {
    ConvertedRun r = convert_in_memory(c.bytes);
    EXPECT_EQ(r.outcome.stop, c.reason) << c.what;
    EXPECT_EQ(r.outcome.ending, c.ending) << c.what;
    // ending_of must give from the reason alone the ending that the run reported, so the two
    // cannot drift apart.
    EXPECT_EQ(ending_of(c.reason), c.ending) << c.what;
  }
  // Endings that do not depend on the file's contents: no arguments, a path that cannot be opened,
  // and a write failure made directly from an error number.
  EXPECT_EQ(convert_with({}).outcome.stop, StopReason::kCommandLine);
  EXPECT_EQ(convert_with({"/nonexistent/x.cif"}).outcome.stop, StopReason::kOpenFailed);
  EXPECT_EQ(standard_output_failed(28).stop, StopReason::kWriteFailed);
}

// A conversion over bytes in memory, for the read helpers.
class ConversionFixture : public testing::Test {
 protected:
  // Starts with an empty input, so tests that only parse given texts need no use_input. The reader
  // and the writer work on blocks inside the record.
  ConversionFixture()
      : source_(""),
        input_(std::in_place, source_, record_->input_block),
        out_(sink_, record_->output_block) {}
  // The reader is built anew after the source is replaced, so nothing it had taken from the old
  // source is carried over. Call this before run(), because emplace destroys the reader that an
  // earlier Conversion was given.
  void use_input(std::string_view input) {
    source_ = MemorySource(input);
    input_.emplace(source_, record_->input_block);
  }
  // Ties record, reader and writer together for one test; the fixture owns all three and must
  // outlive the result.
  Conversion run() { return {*record_, *input_, out_}; }

  // Members are built in the order of declaration and destroyed in reverse. The record comes first
  // because input_ and out_ are given its blocks, source_ stands before its reader, and sink_
  // before its writer.
  std::unique_ptr<RunRecord> record_ = std::make_unique<RunRecord>();
  MemorySource source_;
  std::optional<LineReader> input_;
  StringSink sink_;
  BufferedWriter out_;
};

// Contrasts two reads on a one-line input: require_line ends the run when no line is left, while
// read_line returns false and lets the caller decide.
TEST_F(ConversionFixture, PlainLineReadEndsTheRunAtEndOfFile) {
  use_input("only\n");
  Conversion c = run();
  c.require_line();
  EXPECT_EQ(record_->line.view(), std::string("only") + blanks(76));
  RunOutcome end = ending([&] { c.require_line(); });
  EXPECT_EQ(end.exit_status, 2);
  EXPECT_EQ(end.standard_error, "End of file\n");
  // The read with an end branch just reports the end and leaves the buffer.
  EXPECT_FALSE(c.read_line());
  EXPECT_EQ(record_->line.view(), std::string("only") + blanks(76));
}

TEST_F(ConversionFixture, PlainValueReadFailuresNameTheReasonAndItem) {
  Conversion c = run();
  double a = 0, b = 0;
  FixedText<8> t;
  struct Case {
    // The lambdas capture the run and the variables by reference and are called only in the loop
    // below, within the lifetime of these locals.
    std::function<void()> read;
    const char* reason;
  };
  // The item number counts from one within a single read: in "1.5 x" the first value is fine and
  // the second is named. A number with an uncertainty, "12.5(3)", is refused as a whole, and so is
  // text right after a closing quote. Blank text, or fewer values than asked for, counts as the
  // end of the file.
  const Case cases[] = {
      {[&] { c.require_values("?", {a}); }, "Bad real number in item 1 of list input\n"},
      {[&] {
         c.require_values("1.5 x", {a, b});
       },
       "Bad real number in item 2 of list input\n"},
      {[&] { c.require_values("12.5(3)", {a}); }, "Bad real number in item 1 of list input\n"},
      {[&] {
         c.require_values("w 'ab'c", {t, t});
       },
       "Invalid string input in item 2\n"},
      {[&] { c.require_values("   ", {a}); }, "End of file\n"},
      {[&] {
         c.require_values("1", {a, b});
       },
       "End of file\n"},
  };
  for (const auto& k : cases) {
    RunOutcome end = ending(k.read);
    EXPECT_EQ(end.exit_status, 2) << k.reason;
    EXPECT_EQ(end.standard_error, k.reason);
  }
  // A successful plain read goes on.
  c.require_values("  5.43  ", {a});
  // The same Conversion still works after the failed reads, and the blanks around the number do no
  // harm.
  EXPECT_EQ(a, 5.43);
  EXPECT_EQ(sink_.text, "");
}

TEST_F(ConversionFixture, WordReadStoresItsStatus) {
  // Unlike require_values, read_word does not end the run: it puts the result of the read in ios,
  // and the caller has to look there before using the word.
  Conversion c = run();
  // The leading blanks are skipped and the word stops at the next blank, so "more" is left out.
  record_->line.assign("   _symmetry_equiv_pos_as_xyz more");
  c.read_word();
  EXPECT_EQ(record_->ios, 0);
  EXPECT_TRUE(record_->word.equals_padded("_symmetry_equiv_pos_as_xyz"));
  // An empty line gives no value: the status is -1 and the word stays.
  record_->line.fill_blank();
  c.read_word();
  EXPECT_EQ(record_->ios, -1);
  EXPECT_TRUE(record_->word.equals_padded("_symmetry_equiv_pos_as_xyz"));
  record_->line.assign("'ab'c");
  c.read_word();
  // The same form, text directly after a closing quote, ends the run in require_values; here it is
  // only reported as a status.
  EXPECT_EQ(record_->ios, 5010);
}

// ---- The command line and the input open ----------------------------------------------------

TEST(Driver, AnEmptyOrBlankNameNamesNoFile) {
  // Trailing blanks are dropped before the name is used, so both arguments come out as an empty
  // name and give the same message.
  for (std::string blank : {"", "     "}) {
    ConvertedRun b = convert_with({blank, "-c"});
    EXPECT_EQ(b.standard_output, "");
    EXPECT_EQ(b.outcome.standard_error, "File '' does not exist\n");
    EXPECT_EQ(b.outcome.exit_status, 2);
  }
}

// Opening must not create the file. The last check covers the whole directory, so a file left
// under some other name would be noticed too.
TEST(Driver, MissingFileIsNotCreated) {
  TempDirectory dir;
  const std::string name = dir.path() + "/new.cif";
  ConvertedRun r = convert_with({name});
  EXPECT_EQ(r.standard_output, "");
  EXPECT_EQ(r.outcome.standard_error, "File '" + name + "' does not exist\n");
  EXPECT_EQ(r.outcome.exit_status, 2);
  EXPECT_EQ(r.outcome.ending, Ending::kFailed);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A missing directory on the way gives the same message as a missing file, and the directory is
// not made either.
TEST(Driver, MissingDirectory) {
  TempDirectory dir;
  const std::string name = dir.path() + "/nodir/x.cif";
  ConvertedRun r = convert_with({name});
  EXPECT_EQ(r.standard_output, "");
  EXPECT_EQ(r.outcome.standard_error, "File '" + name + "' does not exist\n");
  EXPECT_EQ(r.outcome.exit_status, 2);
  EXPECT_FALSE(fs::exists(dir.path() + "/nodir"));
}

// A directory exists but holds no text to convert, so it gets a message of its own and status 2,
// before even the banner is written.
TEST(Driver, Directory) {
  TempDirectory dir;
  ConvertedRun r = convert_with({dir.path()});
  EXPECT_EQ(r.standard_output, "");
  EXPECT_EQ(r.outcome.standard_error, "'" + dir.path() + "' is a directory\n");
  EXPECT_EQ(r.outcome.exit_status, 2);
}

// The whole name is opened and shown, however long; only trailing blanks are dropped.
TEST(Driver, FileNameIsTheWholeArgumentWithoutTrailingBlanks) {
  TempDirectory dir;
  std::string eighty = dir.path() + "/";
  // Pads the path to exactly 80 characters. The subtraction is unsigned, so the temporary
  // directory's path with its slash must be shorter than that.
  eighty += std::string(80 - eighty.size(), 'n');
  ASSERT_EQ(eighty.size(), 80u);
  // This file exists under the first 80 characters of the long name. If the name were cut there,
  // the run would open it; the message with the full name shows that it was not.
  dir.file(fs::path(eighty).filename().string(), "x\n");
  ConvertedRun r = convert_with({eighty + "EXTRA.cif"});
  EXPECT_EQ(r.standard_output, "");
  EXPECT_EQ(r.outcome.standard_error, "File '" + eighty + "EXTRA.cif' does not exist\n");
  EXPECT_EQ(r.outcome.exit_status, 2);
  EXPECT_FALSE(fs::exists(eighty + "EXTRA.cif"));

  const std::string short_name = dir.file("short", "x\n");
  // The three blanks are dropped, so the existing file is opened and the run gets as far as the
  // missing cell lengths.
  ConvertedRun t = convert_with({short_name + "   "});
  EXPECT_EQ(t.standard_output, kBannerLine + kNoAbc);
  EXPECT_EQ(t.outcome.exit_status, 0);
  EXPECT_FALSE(fs::exists(short_name + "   "));
}

TEST(Driver, TraceSwitchBeforeOrAfterTheName) {
  TempDirectory dir;
  const std::string name = dir.file("in.cif", "x\n");
  // The trace shows the line at its full width: x and 79 blanks make 80 characters between the
  // marks.
  const std::string traced =
      kBannerLine + std::string("ck_i10  0>>x") + blanks(79) + "<<\n" + kNoAbc;
  const std::string plain = kBannerLine + kNoAbc;
  struct Case {
    std::vector<std::string> arguments;
    // A reference to one of the two texts above, which outlive the table.
    const std::string& expected;
  };
  // "-cx" and "-c " switch the trace on just as "-c" does, and the order of switch and name makes
  // no difference.
  const Case cases[] = {
      {{name, "-c"}, traced}, {{name, "-cx"}, traced}, {{name, "-c "}, traced},
      {{"-c", name}, traced}, {{"-cx", name}, traced}, {{name}, plain},
  };
  for (const auto& c : cases) {
    ConvertedRun r = convert_with(c.arguments);
    EXPECT_EQ(r.standard_output, c.expected)
        << '"' << c.arguments.front() << "\" \"" << c.arguments.back() << '"';
    EXPECT_EQ(r.outcome.standard_error, "STOP no ABC\n");
    EXPECT_EQ(r.outcome.exit_status, 0);
  }
}

// Command lines that are refused convert nothing: the reason and the usage text go to standard
// error, exit status 2. Help and version go to standard output, exit status 0.
TEST(Driver, CommandLinesThatConvertNothing) {
  TempDirectory dir;
  // The file exists, so a refusal in the table comes from the arguments and not from opening it.
  const std::string name = dir.file("in.cif", "x\n");
  const std::string usage(usage_text());
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;  // empty: help, answered on standard output
  };
  // Upper case "-C" is unknown, while " -c" with a leading blank is taken for a second file name.
  // Three arguments are refused for their number even when one of them is a valid switch. A
  // request for help wins over everything beside it, as "-c -h extra -x" shows.
  const Case cases[] = {
      {{}, "no input file given"},
      {{"-c"}, "no input file given"},
      {{"-c", "-cx"}, "no input file given"},
      {{name, "-C"}, "unknown option '-C' (a file name beginning with '-' is given as ./-C)"},
      {{name, "--c"}, "unknown option '--c' (a file name beginning with '-' is given as ./--c)"},
      {{name, "-"}, "unknown option '-' (a file name beginning with '-' is given as ./-)"},
      {{"-x", name}, "unknown option '-x' (a file name beginning with '-' is given as ./-x)"},
      {{name, "c"}, "more than one file name ('" + name + "' and 'c'): one file per run"},
      {{name, " -c"}, "more than one file name ('" + name + "' and ' -c'): one file per run"},
      {{name, ""}, "more than one file name ('" + name + "' and ''): one file per run"},
      {{name, "-c", "more"}, "too many arguments: one file name and -c at most (one file per run)"},
      {{name, "x", "-c"}, "too many arguments: one file name and -c at most (one file per run)"},
      {{"-h"}, ""},
      {{name, "--help"}, ""},
      {{"-c", "-h", "extra", "-x"}, ""},
  };
  for (const auto& c : cases) {
    ConvertedRun r = convert_with(c.arguments);
    // An empty reason marks a request for help: the usage text moves to standard output and the
    // status to 0.
    if (c.reason.empty()) {
      EXPECT_EQ(r.standard_output, usage);
      EXPECT_EQ(r.outcome.standard_error, "");
      EXPECT_EQ(r.outcome.exit_status, 0);
      continue;
    }
    EXPECT_EQ(r.standard_output, "") << c.reason;
    EXPECT_EQ(r.outcome.standard_error, "latticefiller: " + c.reason + "\n" + usage);
    EXPECT_EQ(r.outcome.exit_status, 2) << c.reason;
    EXPECT_EQ(r.outcome.ending, Ending::kFailed) << c.reason;
  }
  // Asking for the version also wins over a file name: the file is not converted.
  ConvertedRun v = convert_with({"--version", name});
  EXPECT_EQ(v.standard_output, version_text());
  EXPECT_TRUE(v.standard_output.starts_with("latticefiller vers 220221, project version "));
}

// ---- Whole runs over bytes ------------------------------------------------------------------

TEST(Driver, BannerComesFirstWithOrWithoutTrace) {
  // An empty input has no line to trace, so the output is the same with the switch on and off.
  for (bool trace : {false, true}) {
    StringSink out;
    RunOutcome end = convert_bytes("", trace, out);
    EXPECT_EQ(out.text, kBannerLine + kNoAbc);
    EXPECT_EQ(end.standard_error, "STOP no ABC\n");
    EXPECT_EQ(end.exit_status, 0);
  }
}

TEST(Driver, RuntimeErrorEndKeepsEarlierOutput) {
  // A run that fails must still deliver what it wrote before. Both inputs fail while the cell is
  // being read, so that is the banner alone.
  struct Case {
    const char* input;
    const char* standard_error;
  };
  // The first value cannot be read as a number. The second is good, but the file ends where the
  // next line is required.
  const Case cases[] = {
      {"_cell_length_a ?\n", "Bad real number in item 1 of list input\n"},
      {"_cell_length_a 5.0\n", "End of file\n"},
  };
  for (const auto& c : cases) {
    StringSink out;
    RunOutcome end = convert_bytes(c.input, false, out);
    EXPECT_EQ(out.text, kBannerLine) << c.input;
    EXPECT_EQ(end.standard_error, c.standard_error) << c.input;
    EXPECT_EQ(end.exit_status, 2) << c.input;
  }
}

// The outcome carries what the run built and each warning it wrote, so callers can sort runs
// without reading the output; a record kept for a second run gives what a fresh one gives.
TEST(Driver, OutcomeCountsAndRecordReuse) {
  // Each counter checked below has one cause here: occupancy 0.5 on O1, the 1/5 and the question
  // mark in the second operation, and the unreadable x of O2. That row is dropped, so one site
  // remains.
  const std::string warned =
      "data_w\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
      "_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x+1/5,y,z?'\nloop_\n_atom_site_label\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "_atom_site_occupancy\nO1 0.1 0.2 0.3 0.01 0.5\nO2 ? 0.2 0.3 0.01 1\n";
  const std::string plain =
      "data_p\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
      "_symmetry_equiv_pos_as_xyz\n'x,y,z'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "H1 0 0 0\n";
  auto record = std::make_unique<RunRecord>();
  StringSink first, again, fresh;
  RunOutcome w = convert_bytes(warned, false, first, *record);
  EXPECT_EQ(w.ending, Ending::kComplete);
  EXPECT_EQ(w.operations, 2);
  EXPECT_EQ(w.sites, 1);
  // One site under two operations, with both images kept. An image at exactly 1/5 - 0.1 = 0.1
  // would coincide with the first and leave only one.
  EXPECT_EQ(w.atoms, 2);
  EXPECT_EQ(w.warnings.partial_occupancy, 1);
  EXPECT_EQ(w.warnings.translation_in_fifths, 1);
  EXPECT_EQ(w.warnings.unidentified_character, 1);
  EXPECT_EQ(w.warnings.unreadable_row, 1);
  // Runs on the record the warned run has just used, and the next line runs the same text on a new
  // one. Equal output, and counters back at zero, show that nothing was carried over.
  RunOutcome p = convert_bytes(plain, false, again, *record);
  convert_bytes(plain, false, fresh);
  EXPECT_EQ(again.text, fresh.text);
  EXPECT_EQ(p.atoms, 1);
  EXPECT_EQ(p.warnings.partial_occupancy, 0);
  EXPECT_EQ(p.warnings.unreadable_row, 0);

  StringSink none;
  // A third run on the same record that stops at once must report its own ending and not that of
  // the runs before.
  RunOutcome empty = convert_bytes("", false, none, *record);
  EXPECT_EQ(empty.ending, Ending::kStopped);
  EXPECT_EQ(ending_name(empty.ending), "stopped");
}

// Coordinates a row leaves empty read as zeros, also on a record whose earlier run left other
// values in the same slots: a kept site, and a row that wrote two coordinates and was dropped.
TEST(Driver, EmptyCoordinatesReadZerosOnAReusedRecord) {
  const std::string head =
      "data_z\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
      "_symmetry_equiv_pos_as_xyz\n'x,y,z'\nloop_\n_atom_site_label\n_atom_site_fract_x\n";
  // The second row stores 0.7 and 0.8 before the question mark makes it unreadable. It is not
  // counted as a site, but its values stay behind in the second slot.
  const std::string filled = head + "O1 0.1 0.2 0.3\nO2 0.7 0.8 ?\n";
  // The slash ends the first row's values after x, and the commas of the second enclose empty
  // ones; both rows are valid and leave y and z unset.
  const std::string empty = head + "O1 0.5 /\nO2 0.25,,,\n";
  auto record = std::make_unique<RunRecord>();
  StringSink first, again, fresh;
  convert_bytes(filled, false, first, *record);
  // Confirms the set-up: one kept site, and a second slot that was written to but not counted.
  ASSERT_EQ(record->nsites, 1);
  convert_bytes(empty, false, again, *record);
  convert_bytes(empty, false, fresh);
  EXPECT_EQ(again.text, fresh.text);
  // Without clearing, this line would show 0.20000 and 0.30000 left from the first run; in the
  // second slot the value left over would be y = 0.80000.
  EXPECT_NE(fresh.text.find("ck_f O      0.50000   0.00000   0.00000     1"), std::string::npos)
      << fresh.text;
  EXPECT_NE(fresh.text.find("ck_f O      0.25000   0.00000   0.00000     2"), std::string::npos)
      << fresh.text;
}

}  // namespace
}  // namespace lf
