// libFuzzer entry: a whole conversion, in-process, over arbitrary bytes taken as the input file,
// once without and once with trace mode.
//
// Besides the sanitizers' own checks, every run must end in one of the converter's defined ways,
// and its standard output must end the way that ending prescribes. Trace mode may only add lines:
// with the trace lines taken out, the traced output is the plain output byte for byte, and both
// runs end the same way. The same bytes are also split into records by the line reader twice,
// from one block and in small pieces, against a plain reference split. Any breach aborts, which
// libFuzzer reports as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "latticefiller/latticefiller.hpp"
#include "records/line_reader.hpp"
#include "run/run_end.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_conversion: %s\n", what);
  if (!detail.empty())
    std::fprintf(stderr, "  >>%.*s<<\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Splits standard output into its lines; every line the converter writes ends in a line feed.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) fail("standard output does not end in a line feed");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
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
void check_stop(std::string_view error, const std::vector<std::string_view>& lines) {
  const std::string_view last = lines.back();
  if (error == "STOP no ABC\n") {
    if (last != "Error reading file: no ABC found") fail("'no ABC' without its message", last);
    return;
  }
  if (error == "STOP symmetry op xyz\n") {
    if (lines.size() < 4 || lines[lines.size() - 3] != "Error: file ended while expecting" ||
        lines[lines.size() - 2] != "_symmetry_equiv_pos_as_xyz  or" ||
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

// The ending of one run: the exit status and standard error must be those of its ending, and
// standard output must close the way that ending closes it.
void check_ending(const lf::RunOutcome& outcome, std::string_view output) {
  const std::vector<std::string_view> lines = lines_of(output);
  if (lines.empty() || lines[0] != lf::kBanner)
    fail("the banner is not the first line", output.substr(0, 80));
  const std::string_view last = lines.back();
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
      return check_stop(error, lines);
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

// Lines that only trace mode writes.
constexpr std::string_view kTraceTags[] = {"ck_i10",
                                           "ck_cell_A>>",
                                           "ck_cell_B>>",
                                           "ck_cell_C>>",
                                           "ck_Alpha>>",
                                           "ck_Gamma>>",
                                           "ck_i40 >>",
                                           "ck_i41a>>",
                                           "ck_i42a>>",
                                           "ck_i42b>>",
                                           "ck_i43 >>",
                                           "ck_i44 >>",
                                           "ck_i40a>>",
                                           "ck_i4x >>",
                                           "ck_i4y >>",
                                           "ck_i4z >>",
                                           "ck_i01 >>",
                                           "ck_i02 >>",
                                           "ck_W no apostrophed content and no op_num, try again",
                                           "ck_i55"};

bool is_trace_line(std::string_view line) {
  for (std::string_view tag : kTraceTags)
    if (starts_with(line, tag)) return true;
  return false;
}

// The traced output without its trace lines. The second line of an unidentified-character
// warning is the input line itself, whatever it begins with, so it always stays.
std::string without_trace_lines(std::string_view traced) {
  std::string kept;
  bool input_line_next = false;
  for (std::string_view line : lines_of(traced)) {
    bool keep = input_line_next || !is_trace_line(line);
    input_line_next = !input_line_next && starts_with(line, "Warning unidentified char >>");
    if (keep) {
      kept.append(line);
      kept.push_back('\n');
    }
  }
  return kept;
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
std::vector<std::string> reference_records(std::string_view bytes) {
  std::vector<std::string> records;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    std::string record(bytes.substr(pos, end - pos).substr(0, 80));
    record.resize(80, ' ');
    records.push_back(record);
    pos = end;
    if (pos < bytes.size()) {
      if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
      ++pos;
    }
  }
  return records;
}

void check_records(lf::ByteSource& source, const std::vector<std::string>& expected) {
  lf::LineReader reader(source);
  lf::LineBuffer line;
  for (const std::string& record : expected) {
    if (!reader.read(line)) fail("the line reader ended early");
    if (line.view() != record) fail("the line reader split a record wrongly", line.view());
  }
  const lf::LineBuffer last = line;
  if (reader.read(line)) fail("the line reader found a record after the last one", line.view());
  if (!(line == last)) fail("the end of the input changed the line buffer");
}

void check_line_reading(std::string_view input) {
  const std::vector<std::string> expected = reference_records(input);
  lf::MemorySource whole(input);
  check_records(whole, expected);
  PieceSource pieces(input);
  check_records(pieces, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One record for every run, as a program converting many files keeps it: its tables and the
  // search's working memory are not allocated again for each input.
  static const auto record = std::make_unique<lf::ConversionState>();
  // The outputs keep their memory too, so that a long output is not grown again every run.
  static lf::StringSink plain_output;
  static lf::StringSink traced_output;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_line_reading(input);

  plain_output.text.clear();
  const lf::RunOutcome plain = lf::convert_bytes(input, false, plain_output, *record);
  check_ending(plain, plain_output.text);

  traced_output.text.clear();
  const lf::RunOutcome traced = lf::convert_bytes(input, true, traced_output, *record);
  check_ending(traced, traced_output.text);

  if (traced.exit_status != plain.exit_status || traced.standard_error != plain.standard_error)
    fail("trace mode changed the ending", traced.standard_error);
  if (without_trace_lines(traced_output.text) != plain_output.text)
    fail("trace mode changed a line that is not a trace line");
  return 0;
}
