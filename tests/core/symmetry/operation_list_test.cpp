// The operation-list reader: storing each parsed line, the "ck_Op" lines, the two ways the list
// ends and what each leaves behind, and the surplus line beyond the table's capacity.
#include "core/symmetry/operation_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/run/run_end.hpp"
#include "operation_rows.hpp"
#include "support/phase_runner.hpp"
#include "support/text_helpers.hpp"

namespace lf {
namespace {

using namespace testing_text;
using namespace testing_rows;

// "(a,i4,4(i5,2i3),2x,L1,2x,a)": the count, the three rows, the twelfths, op_num, the text.
std::string ck_op(int count, const Rows& k, const Twelfths& t, bool op_num,
                  const std::string& line) {
  // Fixed widths give each printed line one length: 5 + 4 for the name and count, four groups of 5
  // + 3 + 3, five for the flag and its blanks, 30 for the text and the newline, 89 bytes in all.
  // Tests rely on this when they compare the tail of an output.
  std::string text = "ck_Op" + i_field(count, 4);
  for (const auto& row : k) text += i_field(row[0], 5) + i_field(row[1], 3) + i_field(row[2], 3);
  text += i_field(t[0], 5) + i_field(t[1], 3) + i_field(t[2], 3);
  return text + "  " + (op_num ? "T" : "F") + "  " + pad(line, 30) + "\n";
}

// The prefix is 37 characters, so with the line at 80 columns and the newline the message is 118
// bytes long.
std::string not_an_op(const std::string& line) {
  return "not an Op, guessing atom_site_fract: " + pad(line, 80) + "\n";
}

// What a test can look at after the reader has run. A list read to its end is judged by `end`, a
// run cut off inside the reader by `stopped`. The record stays alive with the result, so its
// fields can be checked afterwards.
struct ListRun {
  std::unique_ptr<RunRecord> record = std::make_unique<RunRecord>();
  std::string output;
  std::optional<ListEnd> end;
  std::optional<RunOutcome> stopped;
};

ListRun read_list(const std::string& input, bool trace = false) {
  ListRun r;
  // Has to be set before the phase starts, because the reader runs inside run_phase.
  r.record->trace = trace;
  auto ran = testing_phase::run_phase(*r.record, input,
                                      [&](Conversion& run) { r.end = read_operation_list(run); });
  r.stopped = ran.ended;
  r.output = ran.output;
  return r;
}

// Rows index the first dimension and the letters x, y, z the second, so a failure marked "12"
// means the z coefficient of the second row. The EXPECT macros let one call report every mismatch.
void expect_result(const RunRecord& record, const Rows& k, const Twelfths& t) {
  for (int r = 0; r < 3; ++r) {
    for (int v = 0; v < 3; ++v) EXPECT_EQ(record.coefficients[r][v], k[r][v]) << r << v;
    EXPECT_EQ(record.trans_twelfths[r], t[r]) << r;
  }
}

// The expected lines are written out in full instead of built with ck_op, so a wrong width in that
// helper cannot hide here. Translations appear in twelfths: 1/2 gives 6, -1/4 gives -3 and 2/3
// gives 8.
TEST(OperationList, StoresEachLineAndReportsItsCkOpLine) {
  ListRun r = read_list(
      "1 'x, y, z'\n"
      "'-x+1/2, y, -z+1/2'\n"
      "'x-1/4, y+2/3, -z'\n"
      "loop_\n");
  // An empty optional compares unequal to a ListEnd value, so this also fails when the run stopped
  // before the reader returned.
  ASSERT_EQ(r.end, ListEnd::kEndingLine);
  EXPECT_EQ(
      r.output,
      "ck_Op   1    1  0  0    0  1  0    0  0  1    0  0  0  T  1 'x, y, z'                   \n"
      "ck_Op   2   -1  0  0    0  1  0    0  0 -1    6  0  6  F  '-x+1/2, y, -z+1/2'           \n"
      "ck_Op   3    1  0  0    0  1  0    0  0 -1   -3  8  0  F  'x-1/4, y+2/3, -z'            \n");
  const RunRecord& record = *r.record;
  ASSERT_EQ(record.nops, 3);
  // Columns 0 to 2 hold the coefficients and column 3 the translation as a fraction of the cell,
  // here 0.5 where the printed line has 6 twelfths.
  const double second[3][4] = {{-1, 0, 0, 0.5}, {0, 1, 0, 0}, {0, 0, -1, 0.5}};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(record.ops[1].m[row][c], second[row][c]);
  EXPECT_EQ(record.ops[2].m[0][3], -0.25);
  EXPECT_EQ(record.ops[2].m[1][3], 0x1.5555555555555p-1);  // the real nearest two thirds
  EXPECT_EQ(record.ops[2].m[2][3], 0.0);
  EXPECT_EQ(record.ops[2].m[2][2], -1.0);
}

TEST(OperationList, EndingLinesAndRejectedLines) {
  struct Case {
    std::string line;
    bool ends;  // an ending line; otherwise parsed, rejected and handed to the atom rows
  };
  // The pairs mark the limits of the rule: "loopy" ends the list, so "loop" need not be followed
  // by an underscore, while capitals, a leading blank before the underscore or a lone tab do not
  // end it.
  const Case cases[] = {
      {"_atom_site_label", true},
      {"loop_", true},
      {"loopy", true},
      {"", true},
      {"     ", true},
      {std::string(80, ' ') + "x, y, z", true},  // only what lies beyond column 80
      {"LOOP_", false},
      {"\t", false},
      {" _atom_site_label", false},
      {"# symmetry", false},
      {std::string(69, ' ') + "x, y, z", false},  // nothing read from column 70 on
      {"Si1 Si 0.125 0.25 0.375", false},
      {"'x, x, z'", false},
      {"'x, y'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The operation in front gives each case one accepted entry, so nops must be 1 whichever way
    // the list ends. The "next" line must stay unread, or the record's line would no longer be the
    // case's own.
    ListRun r = read_list("'x, y, z'\n" + c.line + "\nnext\n");
    ASSERT_TRUE(r.end);
    EXPECT_EQ(*r.end, c.ends ? ListEnd::kEndingLine : ListEnd::kFirstAtomRow);
    EXPECT_EQ(r.record->nops, 1);
    EXPECT_EQ(std::string(r.record->line.view()), pad(c.line, 80));  // the line is kept
    std::string first = ck_op(1, kIdentity, {0, 0, 0}, false, "'x, y, z'");
    if (c.ends) {
      EXPECT_EQ(r.output, first);
    } else {
      // A rejected line prints its own "ck_Op" line before the message. Its numbers differ from
      // case to case, so only the start and the end of the output are compared.
      EXPECT_EQ(r.output.substr(0, first.size()), first);
      // 118 is the length of the not_an_op text: 37 + 80 + 1.
      EXPECT_EQ(r.output.substr(r.output.size() - 118), not_an_op(c.line));
      EXPECT_EQ(r.record->kdum, 4);
      EXPECT_EQ(r.record->nsites, 0);
    }
  }
}

// The letters are looked for over the whole line, not one per row: 'x+y, x, z' passes because y
// occurs in the first row, while 'x, x, z' fails for want of y. A fourth part such as 1/2 does not
// spoil a line.
TEST(OperationList, ValidityNeedsEveryLetterSomewhere) {
  struct Case {
    const char* line;
    bool accepted;
  };
  const Case cases[] = {
      {"'x+y, x, z'", true},     {"'-y, x-y, z'", true},     {"'z, x, y+1/2'", true},
      {"'x, y, z, 1/2'", true},  {"'x, x, z'", false},       {"'x, y'", false},
      {"# x y z comment", true}, {"'1/2, 1/2, 1/2'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ListRun r = read_list(std::string(c.line) + "\nloop_\n");
    ASSERT_TRUE(r.end);
    // An accepted line lets the reader go on to "loop_", which ends the list; a rejected one
    // returns at once and leaves "loop_" unread.
    EXPECT_EQ(*r.end, c.accepted ? ListEnd::kEndingLine : ListEnd::kFirstAtomRow);
    EXPECT_EQ(r.record->nops, c.accepted ? 1 : 0);
  }
  // A comment holding the three letters is stored with three coefficients in its first row.
  ListRun r = read_list("# x y z comment\nloop_\n");
  EXPECT_EQ(r.output,
            ck_op(1, {{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, true, "# x y z comment"));
}

TEST(OperationList, AfterAnEndingLineTheLastParsedLineStays) {
  ListRun r = read_list("'x, y, z'\n2 -x+1/2,-y,z+1/4\n\n");
  ASSERT_EQ(r.end, ListEnd::kEndingLine);
  const RunRecord& record = *r.record;
  EXPECT_EQ(record.nops, 2);
  EXPECT_TRUE(record.line.is_blank());
  EXPECT_EQ(std::string(record.op_text.view()), pad("2 -x+1/2,-y,z+1/4", 30));
  expect_result(record, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {6, 0, 3});
  EXPECT_TRUE(record.op_num);
  // Counts lines, not apostrophes: the first line has two of them and adds one, the second has
  // none.
  EXPECT_EQ(record.quoted_count, 1);

  // No operation at all: the initial values.
  ListRun none = read_list("_atom_site_label\n");
  ASSERT_EQ(none.end, ListEnd::kEndingLine);
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.record->nops, 0);
  EXPECT_EQ(std::string(none.record->op_text.view()), pad("no symmetry operations", 30));
  expect_result(*none.record, kZero, {0, 0, 0});
  EXPECT_FALSE(none.record->op_num);
}

// A rejected line has already overwritten the parsed values, so they must be restored from the
// last accepted entry. The row's "Zn" is read as the letter z, which gives the 0 0 1 in the third
// "ck_Op" line, yet the record must end with the second operation's -1, 1, -1. That line is
// printed with number 3 although nops stays 2.
TEST(OperationList, ARejectedLineReloadsTheLastAcceptedOperation) {
  const std::string row = "'Zn1' Zn 1/2 0.25 0.5";
  ListRun r = read_list("'x+1/2, -y, z-1/3'\n'-x, y, -z'\n" + row + "\n");
  ASSERT_EQ(r.end, ListEnd::kFirstAtomRow);
  EXPECT_EQ(
      r.output,
      ck_op(1, {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {6, 0, -4}, false, "'x+1/2, -y, z-1/3'") +
          ck_op(2, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 0}, false, "'-x, y, -z'") +
          ck_op(3, {{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, false, row) + not_an_op(row));
  const RunRecord& record = *r.record;
  EXPECT_EQ(record.nops, 2);
  EXPECT_EQ(std::string(record.line.view()), pad(row, 80));
  EXPECT_EQ(std::string(record.op_text.view()), pad("'-x, y, -z'", 30));
  expect_result(record, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 0});
  EXPECT_FALSE(record.op_num);        // that of the rejected line
  EXPECT_EQ(record.quoted_count, 3);  // the rejected line had an apostrophe
  EXPECT_EQ(record.kdum, 4);
  EXPECT_EQ(record.nsites, 0);

  // The first line after the tag rejected: nothing to reload from, so zeros.
  const std::string first = "Zn1 0.5 1/2 0";
  // No further line follows, and the run still does not stop: the reader returns on the rejected
  // line without trying to read another.
  ListRun f = read_list(first + "\n");
  ASSERT_EQ(f.end, ListEnd::kFirstAtomRow);
  EXPECT_EQ(f.output, ck_op(1, {{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}}, {6, 0, 0}, true, first) +
                          not_an_op(first));
  EXPECT_EQ(f.record->nops, 0);
  EXPECT_EQ(std::string(f.record->op_text.view()), pad("no symmetry operations", 30));
  expect_result(*f.record, kZero, {0, 0, 0});
  EXPECT_TRUE(f.record->op_num);
  EXPECT_EQ(f.record->ops[0].m[0][2], 1.0);  // the rejected matrix stays in the unused slot
  EXPECT_EQ(f.record->ops[0].m[0][3], 0.5);
}

TEST(OperationList, EndOfFileInsideTheListEndsTheRun) {
  // The last line has no newline and is still parsed and printed; only the next read meets the end
  // of the file.
  ListRun r = read_list("'x, y, z'\n'-x, -y, -z'");
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->exit_status, 2);
  EXPECT_EQ(r.stopped->standard_error, "End of file\n");
  EXPECT_EQ(r.output,
            ck_op(1, kIdentity, {0, 0, 0}, false, "'x, y, z'") +
                ck_op(2, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}, false, "'-x, -y, -z'"));
  ListRun empty = read_list("");
  ASSERT_TRUE(empty.stopped);
  EXPECT_EQ(empty.stopped->exit_status, 2);
  EXPECT_EQ(empty.output, "");
}

// The running number in front makes each line's text different, so op_text tells which line was
// kept last. The translation is 6 twelfths in the third row.
std::string operation_lines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += std::to_string(i) + " 'x, y, z+1/" + "2'\n";
  return lines;
}

TEST(OperationList, TheLineBeyondTheCapacity) {
  // 196 operations fit.
  ListRun full = read_list(operation_lines(196) + "loop_\n");
  ASSERT_EQ(full.end, ListEnd::kEndingLine);
  EXPECT_EQ(full.record->nops, 196);

  // A 197th operation stops the run right after its "ck_Op" line.
  ListRun over = read_list(operation_lines(197) + "loop_\n");
  ASSERT_TRUE(over.stopped);
  // Unlike the end of file, which exits with 2, this stop leaves status 0 and shows only in the
  // message.
  EXPECT_EQ(over.stopped->exit_status, 0);
  EXPECT_EQ(over.stopped->standard_error, "STOP too many symmetry operations\n");
  const std::string last = ck_op(197, kIdentity, {0, 0, 6}, true, "197 'x, y, z+1/2'");
  // The sizes are unsigned, so a shorter output would wrap the subtraction below and make substr
  // throw.
  ASSERT_GE(over.output.size(), last.size());
  EXPECT_EQ(over.output.substr(over.output.size() - last.size()), last);

  // A rejected 197th line is handed over as usual.
  const std::string row = "Zn1 Zn 4 a 0.125 0.25 0.375 0.01 1";
  ListRun handed = read_list(operation_lines(196) + row + "\n");
  ASSERT_EQ(handed.end, ListEnd::kFirstAtomRow);
  const Rows z_only = {{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}};
  const std::string tail = ck_op(197, z_only, {0, 0, 0}, true, row) + not_an_op(row);
  EXPECT_EQ(handed.output.substr(handed.output.size() - tail.size()), tail);
  const RunRecord& record = *handed.record;
  EXPECT_EQ(record.nops, 196);
  EXPECT_EQ(std::string(record.op_text.view()), pad("196 'x, y, z+1/2'", 30));
  // The third twelfth is 6 again, reloaded from entry 196 at index 195, after the rejected row had
  // set it to 0.
  expect_result(record, kIdentity, {0, 0, 6});
  EXPECT_EQ(record.ops[195].m[2][3], 0.5);
  EXPECT_EQ(record.ops[196].m[0][2], 1.0);  // the rejected line went to the spare slot
}

// The raw line is shown before it is examined, so the ending "loop_" is traced too, though it gets
// no "ck_Op" line. Within a line the trace shows the text up to the character reached: x, y and z
// are reported at columns 2, 4 and 6, the closing apostrophe at 7.
TEST(OperationList, TraceShowsEveryLineRead) {
  ListRun r = read_list("'x,y,z'\nloop_\n", true);
  ASSERT_EQ(r.end, ListEnd::kEndingLine);
  EXPECT_EQ(r.output, "ck_i40 >>" + pad("'x,y,z'", 80) +
                          "<<\n"
                          "ck_i41a>>'<<FT\n"
                          "ck_i4x >>'x<<FF   1   2   1   1\n"
                          "ck_i43 >>'x,<<FF\n"
                          "ck_i4y >>'x,y<<FF   1   4   2   2\n"
                          "ck_i43 >>'x,y,<<FF\n"
                          "ck_i4z >>'x,y,z<<FF   1   6   3   3\n"
                          "ck_i44 >>'x,y,z'<<FF   1   7\n" +
                          ck_op(1, kIdentity, {0, 0, 0}, false, "'x,y,z'") + "ck_i40 >>" +
                          pad("loop_", 80) + "<<\n");
}

}  // namespace
}  // namespace lf
