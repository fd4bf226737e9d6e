/*
 * Turns a fix decision into what the batch reports and writes: the column text, the agreement
 * flags and, for a fixed file, the new conversion's output. Both entry points work from what the
 * last check left in the ConversionCheck and pass their decisions through attempt_of.
 */
#include "pipeline/conversion_fix.hpp"

#include <chrono>
#include <string_view>

#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "pipeline/fix/conversion_fix.hpp"

namespace lf::batch {

bool conversion_fix_available() {
  return true;
}

bool fix_column_agrees(std::string_view column) {
  return fix::summary_agrees(column);
}

namespace {

// The attempt of a fix decided: with a fixed text, that text's own conversion, as the batch was
// asked to make it (in trace mode too), timed as a conversion.
FixAttempt attempt_of(fix::Fix decided, bool trace, RunRecord& record) {
  FixAttempt attempt;
  attempt.summary = fix::fix_summary(decided);
  attempt.agrees = fix::fully_agrees(decided);
  attempt.agrees_but_for_blocks = fix::agrees_but_for_blocks(decided);
  // An unfixed attempt still carries its summary and flags, with text and output empty and the
  // time 0.
  if (decided.verdict != fix::FixVerdict::kFixed) return attempt;
  attempt.fixed = true;
  attempt.text = std::move(decided.text);
  StringSink output;
  const auto start = std::chrono::steady_clock::now();
  attempt.run = convert_bytes(attempt.text, trace, output, record);
  // The cast drops fractions: 1999 nanoseconds count as 1 microsecond.
  attempt.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  attempt.output = std::move(output.text);
  return attempt;
}

}  // namespace

FixAttempt fix_conversion(ConversionCheck& check, const RunOutcome& run, bool trace,
                          RunRecord& record, std::string_view header) {
  // The decision is complete before attempt_of starts, so it sees the record as the caller passed
  // it, before the fixed text is converted on it.
  return attempt_of(fix::decide_fix(check.bytes_checked(), check.last_check(), run, record,
                                    check.workspace(), header),
                    trace, record);
}

std::vector<StructureAttempt> fix_each_structure(ConversionCheck& check, bool trace,
                                                 RunRecord& record, std::string_view header) {
  std::vector<StructureAttempt> attempts;
  for (fix::StructureFix& each : fix::fix_each_structure(check.workspace(), record, header))
    attempts.push_back({std::move(each.block), attempt_of(std::move(each.fix), trace, record)});
  return attempts;
}

}  // namespace lf::batch
