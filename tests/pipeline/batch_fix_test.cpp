// latticefiller-batch --fix: a file whose conversion differs from the full reading of it, or
// ends short of its end line, is converted from its normalized text, which is written beside its
// output; a file that agrees is converted as it is.
#include <iterator>

#include "batch_helpers.hpp"

namespace batch_test {
namespace {

const fs::path kCheckCases = LATTICEFILLER_CHECK_CASES_DIR;
const fs::path kNormalizeCases = LATTICEFILLER_NORMALIZE_CASES_DIR;

const std::string kMarker =
    "# latticefiller-batch --fix: this structure in the plain form latticefiller reads as "
    "published\n";

// A site whose label names no element and which has no type symbol: the converter reads "Q",
// and the normalizer cannot say which element it is.
const std::string kNoElement =
    "data_no_element\n"
    "_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "Na1 0 0 0\nQ1 0.5 0.5 0.5\n";

struct FixCase {
  std::string name;  // the input is in/NAME.cif
  std::string source;
  std::string check;
  std::string fix;
};

// One file of each kind: agrees, differs and is fixed, stops and is fixed, differs and is
// refused by the normalizer, unreadable to the full reader.
std::vector<FixCase> fix_cases() {
  return {
      {"agrees", read_file(kCheckCases / "agrees.cif"), "agrees", "as-is"},
      {"label_symbols", read_file(kNormalizeCases / "label_symbols.cif"), "element",
       "fixed (element)"},
      {"hall_only", read_file(kNormalizeCases / "hall_only.cif"), "no-structure",
       "fixed (no-structure); warning: no operation list: the operations of "
       "the Hall symbol are written"},
      {"no_element", kNoElement, "element", "not fixable: site 2 'Q1': its label names no element"},
      {"unreadable_full", read_file(kCheckCases / "unreadable_full.cif"), "unreadable",
       "not fixable: the full reader cannot read the file: file:18:33: unterminated 'string'"},
  };
}

void write_inputs(const Scratch& scratch, const std::vector<FixCase>& cases) {
  for (const FixCase& c : cases) {
    ASSERT_FALSE(c.source.empty()) << c.name;
    write_file(scratch / ("in/" + c.name + ".cif"), c.source);
  }
}

TEST(BatchFix, TheFixColumnSaysWhatWasDoneWithEachFile) {
  Scratch scratch;
  const std::vector<FixCase> cases = fix_cases();
  write_inputs(scratch, cases);
  // Files not fixable that differ or end short: exit status 1.
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "-j", "2", "--fix", "--out", "out", "in"}).status, 1);
  const Summary summary = read_summary(scratch / "out/latticefiller-summary.tsv");
  ASSERT_GE(summary.columns.size(), 2u);
  EXPECT_EQ(summary.columns[summary.columns.size() - 2], "check");
  EXPECT_EQ(summary.columns.back(), "fix");
  for (const FixCase& c : cases) {
    const auto& row = summary.row("in/" + c.name + ".cif");
    EXPECT_EQ(row.at("check"), c.check) << c.name;
    EXPECT_EQ(row.at("fix"), c.fix) << c.name;
    // Only a fixed file has a normalized file, beside its output.
    EXPECT_EQ(fs::exists(scratch / ("out/in/" + c.name + ".normalized.cif")),
              c.fix.starts_with("fixed"))
        << c.name;
  }
  // The fixed files' outputs are those of their normalized text.
  EXPECT_EQ(summary.row("in/hall_only.cif").at("outcome"), "complete");
  EXPECT_EQ(summary.row("in/hall_only.cif").at("operations"), "4");
  EXPECT_EQ(summary.row("in/no_element.cif").at("outcome"), "complete");
  // Nothing was written beside the inputs.
  const auto beside =
      std::distance(fs::directory_iterator(scratch / "in"), fs::directory_iterator());
  EXPECT_EQ(static_cast<std::size_t>(beside), cases.size());
}

TEST(BatchFix, WithoutFixNothingChanges) {
  Scratch scratch;
  write_inputs(scratch, fix_cases());
  run_batch(scratch.path(), {"-q", "--check", "--summary", "check.tsv", "in"});
  const Summary summary = read_summary(scratch / "check.tsv");
  EXPECT_EQ(summary.columns.back(), "check");
  for (const auto& entry : fs::directory_iterator(scratch / "in"))
    EXPECT_EQ(entry.path().string().find(".normalized."), std::string::npos) << entry.path();
}

// A fix is verified: a row says "fixed" or "as-is" alone only when the conversion that stands
// agrees with the full reading in every respect; otherwise the column says what remains, and
// the batch exits with 1 even though every file was fixed or left as it is.
TEST(BatchFix, WhatRemainsAfterTheFixIsSaidAndCounts) {
  struct Case {
    std::string name;  // in the normalizing cases
    std::string fix;
    int status;  // of a batch of this file alone
  } cases[] = {
      {"label_symbols", "fixed (element)", 0},
      {"mixed_occupancy",
       "fixed (occupancy); remains: close-atoms: 4 atoms stand closer than 1 bohr to another "
       "atom; atom 1 `Fe` and atom 3 `Co` are 0.000 bohr apart",
       1},
      // What remains of the file itself is settled by its structures' rows of their own.
      {"several_blocks",
       "as-is; remains: blocks: 2 data blocks hold a structure; only 'first' was converted", 0},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    write_file(scratch / ("in/" + c.name + ".cif"), read_file(kNormalizeCases / (c.name + ".cif")));
    EXPECT_EQ(run_batch(scratch.path(), {"-q", "--fix", "--out", "out", "in"}).status, c.status)
        << c.name;
    const Summary summary = read_summary(scratch / "out/latticefiller-summary.tsv");
    EXPECT_EQ(summary.row("in/" + c.name + ".cif").at("fix"), c.fix) << c.name;
  }
}

// Every structure of a file: the converter reads only the first of a file's structures, so
// with --fix each is converted from its own normalized text to NAME.BLOCK.out beside the file's
// own output, with NAME.BLOCK.normalized.cif, and has a row of its own after the file's row.
TEST(BatchFix, EachStructureOfAFileOfSeveralHasItsOutputAndRow) {
  Scratch scratch;
  write_file(scratch / "in/two.cif", read_file(kNormalizeCases / "several_blocks.cif"));
  // Every structure converted on its own settles that the file holds several.
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--fix", "--out", "out", "in"}).status, 0);
  const Summary summary = read_summary(scratch / "out/latticefiller-summary.tsv");
  ASSERT_EQ(summary.rows.size(), 3u);
  struct Row {
    std::string output, operations, atoms, fix;
  } rows[] = {
      // The file as it is: its first structure, Al at the origin.
      {"out/in/two.out", "1", "1",
       "as-is; remains: blocks: 2 data blocks hold a structure; only 'first' was converted"},
      {"out/in/two.first.out", "1", "1", "fixed (blocks)"},
      // Mg at (0.1, 0.2, 0.3) and its inversion image (0.9, 0.8, 0.7).
      {"out/in/two.second.out", "2", "2", "fixed (blocks)"},
  };
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& got = summary.rows[k];
    EXPECT_EQ(got.at("path"), "in/two.cif") << k;
    EXPECT_EQ(got.at("outcome"), "complete") << k;
    EXPECT_EQ(got.at("output"), rows[k].output) << k;
    EXPECT_EQ(got.at("operations"), rows[k].operations) << k;
    EXPECT_EQ(got.at("atoms"), rows[k].atoms) << k;
    EXPECT_EQ(got.at("check"), "blocks") << k;
    EXPECT_EQ(got.at("fix"), rows[k].fix) << k;
  }
  // Each structure's output is what latticefiller writes of its normalized file.
  for (const std::string block : {"first", "second"}) {
    const fs::path normalized = scratch / ("out/in/two." + block + ".normalized.cif");
    EXPECT_TRUE(read_file(normalized).starts_with(kMarker + "data_" + block)) << block;
    const RunResult single = run({kSingle, normalized.string()}, {scratch.path()});
    EXPECT_EQ(read_file(scratch / ("out/in/two." + block + ".out")), single.standard_output)
        << block;
  }
}

// A file that agrees is converted as it is: the same bytes with and without --fix, and as the
// single-file run writes them.
TEST(BatchFix, AFileThatAgreesConvertsByteIdenticalWithAndWithoutFix) {
  Scratch scratch;
  write_file(scratch / "in/agrees.cif", read_file(kCheckCases / "agrees.cif"));
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--out", "plain", "in"}).status, 0);
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--fix", "--out", "fixed", "in"}).status, 0);
  const RunResult single = run({kSingle, "in/agrees.cif"}, {scratch.path()});
  const std::string plain = read_file(scratch / "plain/in/agrees.out");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(read_file(scratch / "fixed/in/agrees.out"), plain);
  EXPECT_EQ(single.standard_output, plain);
  EXPECT_FALSE(fs::exists(scratch / "fixed/in/agrees.normalized.cif"));
}

// A fixed file's output is what latticefiller writes of its normalized file, which begins with
// the batch's marker line and holds the normalizer's text.
TEST(BatchFix, AFixedFilesOutputIsTheConversionOfItsNormalizedFile) {
  Scratch scratch;
  for (const std::string name : {"label_symbols", "hall_only"})
    write_file(scratch / (name + ".cif"), read_file(kNormalizeCases / (name + ".cif")));
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--fix", "."}).status, 0);
  for (const std::string name : {"label_symbols", "hall_only"}) {
    const std::string normalized = read_file(scratch / (name + ".normalized.cif"));
    EXPECT_TRUE(normalized.starts_with(kMarker + "data_")) << name;
    const RunResult single = run({kSingle, name + ".normalized.cif"}, {scratch.path()});
    EXPECT_EQ(single.status, 0) << name;
    EXPECT_EQ(single.standard_error, "") << name;
    EXPECT_EQ(read_file(scratch / (name + ".out")), single.standard_output) << name;
  }
  // The labels now begin with their sites' elements.
  const std::string labels = read_file(scratch / "label_symbols.normalized.cif");
  EXPECT_NE(labels.find("\nSi(T1) "), std::string::npos) << labels;
  EXPECT_NE(labels.find("\nO(OW1) "), std::string::npos) << labels;
}

// The normalized file is written as outputs are: a file at its name that is not one the batch
// wrote, a link, or an input is never replaced, and the file's output is then not written
// either; one the batch wrote before is replaced.
TEST(BatchFix, ANormalizedFileOnlyReplacesOneTheBatchWrote) {
  Scratch scratch;
  const std::string source = read_file(kNormalizeCases / "label_symbols.cif");
  write_file(scratch / "elsewhere.txt", "kept\n");
  struct Case {
    std::string name;
    std::string standing;  // what stands at NAME.normalized.cif: text, "link" or "input"
    std::string refusal;   // empty: replaced
  };
  const std::vector<Case> cases = {
      {"foreign", "my own notes\n",
       "'foreign.normalized.cif' exists and is not a normalized file of latticefiller-batch; "
       "not written"},
      {"linked", "link",
       "'linked.normalized.cif' exists and is not a normalized file of latticefiller-batch; "
       "not written"},
      {"input", "input", "Normalized file 'input.normalized.cif' is an input; not written"},
      {"earlier", kMarker + "data_old\n", ""},
  };
  std::vector<std::string> arguments = {"-q", "--fix"};
  for (const Case& c : cases) {
    write_file(scratch / (c.name + ".cif"), source);
    arguments.push_back(c.name + ".cif");
    const fs::path normalized = scratch / (c.name + ".normalized.cif");
    if (c.standing == "link") {
      fs::create_symlink("elsewhere.txt", normalized);
    } else if (c.standing == "input") {
      write_file(normalized, read_file(kCheckCases / "agrees.cif"));
      arguments.push_back(c.name + ".normalized.cif");
    } else {
      write_file(normalized, c.standing);
    }
  }
  const std::string before_input = read_file(scratch / "input.normalized.cif");
  ASSERT_EQ(run_batch(scratch.path(), arguments).status, 2);
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  for (const Case& c : cases) {
    const auto& row = summary.row(c.name + ".cif");
    if (c.refusal.empty()) {
      EXPECT_EQ(row.at("outcome"), "complete") << c.name;
      EXPECT_TRUE(read_file(scratch / (c.name + ".normalized.cif"))
                      .starts_with(kMarker + "data_zeolite_water\n"))
          << c.name;
      EXPECT_TRUE(fs::exists(scratch / (c.name + ".out"))) << c.name;
      continue;
    }
    EXPECT_EQ(row.at("outcome"), "failed") << c.name;
    EXPECT_EQ(row.at("stderr"), c.refusal) << c.name;
    EXPECT_FALSE(fs::exists(scratch / (c.name + ".out"))) << c.name;
  }
  EXPECT_EQ(read_file(scratch / "foreign.normalized.cif"), "my own notes\n");
  EXPECT_TRUE(fs::is_symlink(scratch / "linked.normalized.cif"));
  EXPECT_EQ(read_file(scratch / "elsewhere.txt"), "kept\n");
  EXPECT_EQ(read_file(scratch / "input.normalized.cif"), before_input);
}

// An input whose name is as long as a folder allows has no room for ".normalized.cif": the row
// says so, in the system's words, rather than blame something standing there.
TEST(BatchFix, ANormalizedNameTooLongForTheFolderIsReportedAsSuch) {
  Scratch scratch;
  const std::string stem(251, 'n');  // with ".cif", 255 bytes
  write_file(scratch / "in" / (stem + ".cif"), read_file(kNormalizeCases / "label_symbols.cif"));
  const RunResult batch = run_batch(scratch.path(), {"-q", "--fix", "in"});
  EXPECT_EQ(batch.status, 2) << "a file that could not be written";
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  const auto& row = summary.row("in/" + stem + ".cif");
  EXPECT_EQ(row.at("outcome"), "failed");
  EXPECT_EQ(row.at("stderr"),
            "Cannot write output 'in/" + stem + ".normalized.cif': File name too long");
  EXPECT_FALSE(fs::exists(scratch / "in" / (stem + ".out")));
}

}  // namespace
}  // namespace batch_test
