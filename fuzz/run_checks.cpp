#include "run_checks.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/conversion/latticefiller.hpp"
#include "core/text_in/line_reader.hpp"

namespace fuzz {

void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_conversion: %s\n", what);
  if (!detail.empty())
    std::fprintf(stderr, "  >>%.*s<<\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

namespace {

// Byte by byte rather than through memcmp: libFuzzer records every unequal memcmp, and the
// trace check tests tens of thousands of lines against its tags on a long output.
bool starts_with(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (s[k] != prefix[k]) return false;
  return true;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Standard output taken line by line in place; every line the converter writes ends in a line
// feed, which check_ending makes sure of before any line is taken.
std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

// The line `back` places before the last one (0: the last line), if the output has that many.
std::optional<std::string_view> line_from_end(std::string_view output, int back) {
  std::string_view rest = output.substr(0, output.size() - 1);
  for (;; --back) {
    const std::size_t feed = rest.rfind('\n');
    if (back == 0) return feed == std::string_view::npos ? rest : rest.substr(feed + 1);
    if (feed == std::string_view::npos) return std::nullopt;
    rest = rest.substr(0, feed);
  }
}

// "<text> <n>" with n a positive decimal number and nothing after it.
bool is_numbered(std::string_view s, std::string_view text, std::string_view after = {}) {
  if (!starts_with(s, text) || !ends_with(s, after)) return false;
  std::string_view digits = s.substr(text.size(), s.size() - text.size() - after.size());
  if (digits.empty() || digits[0] == '0') return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

bool is_read_failure(std::string_view reason) {
  return reason == "End of file" ||
         is_numbered(reason, "Bad real number in item ", " of list input") ||
         is_numbered(reason, "Invalid string input in item ");
}

// The stop texts a run may end with, and standard output closing the way each closes it.
void check_stop(std::string_view error, std::string_view output) {
  const std::string_view last = *line_from_end(output, 0);
  if (error == "STOP no ABC\n") {
    if (last != "Error reading file: no ABC found") fail("'no ABC' without its message", last);
    return;
  }
  if (error == "STOP symmetry op xyz\n") {
    if (!line_from_end(output, 3) ||
        *line_from_end(output, 2) != "Error: file ended while expecting" ||
        *line_from_end(output, 1) != "_symmetry_equiv_pos_as_xyz  or" ||
        last != "_space_group_symop_operation_xyz")
      fail("'symmetry op xyz' without its three-line message", last);
    return;
  }
  if (error == "STOP too many atoms\n") {
    // Either the site table or the cell-atom table is full: the last line reports the last
    // site or the last cell atom that still found room.
    if (!starts_with(last, "ck_f ") && !ends_with(last, "  ck_c"))
      fail("'too many atoms' after an unexpected line", last);
    return;
  }
  if (error == "STOP too many symmetry operations\n") {
    if (!starts_with(last, "ck_Op")) fail("'too many symmetry operations' after", last);
    return;
  }
  fail("unknown stop text", error);
}

// Lines that only trace mode writes, the most frequent first: the operation parser's traces
// make up nearly all of a long traced output.
constexpr std::string_view kTraceTags[] = {"ck_i40a>>",
                                           "ck_i42b>>",
                                           "ck_i42a>>",
                                           "ck_i43 >>",
                                           "ck_i01 >>",
                                           "ck_i10",
                                           "ck_i02 >>",
                                           "ck_i4x >>",
                                           "ck_i4y >>",
                                           "ck_i4z >>",
                                           "ck_i40 >>",
                                           "ck_i44 >>",
                                           "ck_W no apostrophed content and no op_num, try again",
                                           "ck_i41a>>",
                                           "ck_i55",
                                           "ck_cell_A>>",
                                           "ck_cell_B>>",
                                           "ck_cell_C>>",
                                           "ck_Alpha>>",
                                           "ck_Gamma>>"};

bool is_trace_line(std::string_view line) {
  if (!starts_with(line, "ck_")) return false;
  for (std::string_view tag : kTraceTags)
    if (starts_with(line, tag)) return true;
  return false;
}

// Hands out the bytes a few at a time (1 to 13, varying), so that records, and carriage
// return and line feed pairs, straddle the reader's blocks.
class PieceSource final : public lf::ByteSource {
 public:
  explicit PieceSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* data, std::size_t size) override {
    std::size_t n = 1 + (calls_++ * 7) % 13;
    if (n > size) n = size;
    if (n > bytes_.size()) n = bytes_.size();
    for (std::size_t k = 0; k < n; ++k) data[k] = bytes_[k];
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t calls_ = 0;
};

// The records as the reading rules define them: ended by a line feed, a carriage return, or
// the two together; a last record needs no terminator; 80 columns, blank-padded.
class ReferenceRecords {
 public:
  explicit ReferenceRecords(std::string_view bytes) : rest_(bytes) {}

  // The next record, or nothing after the last.
  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != '\n' && rest_[end] != '\r') ++end;
    const std::size_t kept = end < record_.size() ? end : record_.size();
    for (std::size_t k = 0; k < record_.size(); ++k) record_[k] = k < kept ? rest_[k] : ' ';
    std::size_t taken = end;
    if (end < rest_.size())
      taken += rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n' ? 2 : 1;
    rest_.remove_prefix(taken);
    return std::string_view(record_.data(), record_.size());
  }

 private:
  std::string_view rest_;
  std::array<char, 80> record_;
};

void check_records(lf::ByteSource& source, std::string_view input) {
  static lf::ReadAheadBlock block;  // one for the whole fuzzing run
  lf::LineReader reader(source, block);
  lf::LineBuffer line;
  ReferenceRecords expected(input);
  while (const std::optional<std::string_view> record = expected.next()) {
    if (!reader.read(line)) fail("the line reader ended early");
    if (line.view() != *record) fail("the line reader split a record wrongly", line.view());
  }
  const lf::LineBuffer last = line;
  if (reader.read(line)) fail("the line reader found a record after the last one", line.view());
  if (!(line == last)) fail("the end of the input changed the line buffer");
}

}  // namespace

void check_ending(const lf::RunOutcome& outcome, std::string_view output) {
  if (!output.empty() && output.back() != '\n')
    fail("standard output does not end in a line feed", output.substr(output.rfind('\n') + 1));
  if (output.empty() || output.substr(0, output.find('\n')) != lf::kBanner)
    fail("the banner is not the first line", output.substr(0, 80));
  const std::string_view last = *line_from_end(output, 0);
  const std::string& error = outcome.standard_error;
  if ((outcome.exit_status == 2) != (outcome.ending == lf::Ending::kFailed))
    fail("exit status 2 and the failed ending do not go together");
  if (outcome.exit_status != 0 && outcome.exit_status != 2) fail("exit status neither 0 nor 2");
  switch (outcome.ending) {
    case lf::Ending::kFailed:
      if (error.empty() || error.back() != '\n' ||
          !is_read_failure(std::string_view(error).substr(0, error.size() - 1)))
        fail("unknown run-time error end", error);
      return;
    case lf::Ending::kStopped:
      return check_stop(error, output);
    case lf::Ending::kComplete:
      if (!error.empty()) fail("a complete run wrote to standard error", error);
      if (!starts_with(last, "$end   ") || last.size() != 94)
        fail("a complete run's output does not close", last);
      return;
    case lf::Ending::kNoStructure:
      if (!error.empty()) fail("a run without a structure wrote to standard error", error);
      if (last != "no _cell_length_a found") fail("a run without a structure closes with", last);
      return;
  }
  fail("an ending of no known kind");
}

void check_same_ending(const lf::RunOutcome& traced, const lf::RunOutcome& plain) {
  if (traced.ending != plain.ending || traced.exit_status != plain.exit_status ||
      traced.standard_error != plain.standard_error)
    fail("trace mode changed the ending", traced.standard_error);
}

// The second line of an unidentified-character warning is the input line itself, whatever it
// begins with, so it always stays.
void check_trace_only_adds(std::string_view traced, std::string_view plain) {
  bool input_line_next = false;
  while (!traced.empty()) {
    const std::string_view line = take_line(traced);
    const bool kept = input_line_next || !is_trace_line(line);
    input_line_next = !input_line_next && starts_with(line, "Warning unidentified char >>");
    if (!kept) continue;
    if (plain.empty() || take_line(plain) != line)
      fail("trace mode changed a line that is not a trace line", line);
  }
  if (!plain.empty()) fail("trace mode took out a line", take_line(plain));
}

void check_line_reading(std::string_view input) {
  lf::MemorySource whole(input);
  check_records(whole, input);
  PieceSource pieces(input);
  check_records(pieces, input);
}

}  // namespace fuzz
