// libFuzzer entry: a whole conversion, in-process, over arbitrary bytes taken as the input file,
// once without and once with trace mode.
//
// Besides the sanitizers' own checks, every run must end in one of the converter's defined ways,
// and its standard output must end the way that ending prescribes. Trace mode may only add lines:
// with the trace lines taken out, the traced output is the plain output byte for byte, and both
// runs end the same way. The same bytes are also split into records by the line reader twice,
// from one block and in small pieces, against a plain reference split (run_checks.hpp), and
// each fast path of the library is compared with its plain reference (fast_paths.hpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/conversion/latticefiller.hpp"
#include "core/run/run_end.hpp"
#include "fast_paths.hpp"
#include "run_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One record for every run, as a program converting many files keeps it: its tables and the
  // search's working memory are not allocated again for each input.
  static const auto record = std::make_unique<lf::RunRecord>();
  // The outputs keep their memory too, so that a long output is not grown again every run.
  static lf::StringSink plain_output;
  static lf::StringSink traced_output;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::check_line_reading(input);
  fuzz::check_reading_and_writing(input);

  plain_output.text.clear();
  const lf::RunOutcome plain = lf::convert_bytes(input, false, plain_output, *record);
  fuzz::check_ending(plain, plain_output.text);
  if (plain.ending == lf::Ending::kComplete) fuzz::check_cell_searches(*record);

  traced_output.text.clear();
  const lf::RunOutcome traced = lf::convert_bytes(input, true, traced_output, *record);
  fuzz::check_ending(traced, traced_output.text);

  fuzz::check_same_ending(traced, plain);
  fuzz::check_trace_only_adds(traced_output.text, plain_output.text);
  return 0;
}
