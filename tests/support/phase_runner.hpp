#pragma once
// Runs one phase of a conversion on a given run record, with a text as the rest of the input file,
// and collects what it writes and how it ended the run, if it did.
#include <optional>
#include <string>
#include <string_view>

#include "core/run/conversion.hpp"
#include "core/run/run_end.hpp"

namespace lf::testing_phase {

struct PhaseOutput {
  std::string output;
  std::optional<RunOutcome> ended;  // set when the phase ended the run
};

// `phase` is called with the conversion; it may run several steps and read further lines.
template <typename Phase>
PhaseOutput run_phase(RunRecord& record, std::string_view input, Phase&& phase) {
  MemorySource source(input);
  LineReader reader(source, record.input_block);
  StringSink sink;
  PhaseOutput result;
  {
    BufferedWriter out(sink, record.output_block);
    Conversion run{record, reader, out};
    try {
      phase(run);
    } catch (const RunEnd& end) {
      result.ended = end.outcome();
    }
  }
  result.output = std::move(sink.text);
  return result;
}

}  // namespace lf::testing_phase
