/*
 * Runs a FileJob on a path and gathers what it leaves into ConvertedFile values. The job's record
 * is reused by later conversions, so the structure is copied out in a callback handed to the run,
 * and again from the record after a successful fix. convert_each_structure first converts the file
 * with the fix on, then asks the same job for the separate structures; that order matters, as the
 * second step is given no path.
 */
#include "file_conversion.hpp"

#include <utility>

#include "check/check_conversion.hpp"
#include "core/text_out/writer.hpp"
#include "pipeline/file_result.hpp"
#include "pipeline/input_file.hpp"
#include "result_drawing.hpp"

namespace lf::python {
namespace {

// A fixed file's result is its normalized text's conversion, which the job's record holds.
void take_fixed(batch::FixAttempt& fix, const batch::FileJob& job, ConvertedFile& converted) {
  converted.output = std::move(fix.output);
  converted.outcome = std::move(fix.run);
  // take_structure appends the operations, so without this reset they would follow those of the
  // file's first conversion.
  converted.structure = Structure();
  take_structure(job.record(), converted.outcome, converted.structure);
  converted.normalized = std::move(fix.text);
  // It is drawn as it now converts, without the full reading of the file as it was.
  converted.drawn_reading.clear();
  converted.drawn_marks = {};
  converted.drawn_cell.reset();
}

}  // namespace

ConvertedFile convert_file_as_asked(const std::string& path, const FileSettings& settings,
                                    batch::FileJob& job) {
  ConvertedFile converted;
  const batch::OpenedInput opened = batch::open_input_file(path, batch::InputKinds::kAnyReadable);
  if (opened.failure) {
    converted.outcome = batch::failed_run(*opened.failure);
    return converted;
  }
  StringSink output;
  const batch::AfterCheck take = [&converted](const RunRecord& record, const RunOutcome& outcome,
                                              batch::ConversionCheck* check) {
    // Copied here, while the record still holds the file's own conversion; a fix puts another one
    // there.
    take_structure(record, outcome, converted.structure);
    if (check != nullptr) keep_reading_for_drawing(record, outcome, *check, converted);
  };
  batch::JobResult done = job.run(opened, path, settings, output, take);
  converted.output = std::move(output.text);
  converted.outcome = std::move(done.run);
  converted.check = std::move(done.check);
  if (!done.fix) return converted;
  // Set whether or not the fix succeeded; without success the file's own conversion stays the
  // result.
  converted.fix = done.fix->summary;
  if (done.fix->fixed) take_fixed(*done.fix, job, converted);
  return converted;
}

std::vector<ConvertedFile> convert_each_structure(const std::string& path, bool trace,
                                                  const std::optional<std::string>& block,
                                                  batch::FileJob& job) {
  FileSettings fixing;
  fixing.trace = trace;
  fixing.fix = true;
  std::vector<ConvertedFile> structures;
  ConvertedFile file = convert_file_as_asked(path, fixing, job);
  // Returned whatever `block` asks for, so that the caller finds the open error and not an empty
  // list.
  if (file.outcome.open_error != 0) {
    structures.push_back(std::move(file));
    return structures;
  }
  std::vector<batch::StructureAttempt> each = job.each_structure(fixing);
  if (each.empty()) {
    // The one structure is taken only under its own name: the block the full reading found.
    if (!block || job.check_workspace().full.block_name == *block)
      structures.push_back(std::move(file));
    return structures;
  }
  // The loop goes on after a match, so structures sharing the name `block` are each returned.
  for (batch::StructureAttempt& structure : each) {
    if (block && structure.block != *block) continue;
    ConvertedFile converted;
    if (structure.attempt.fixed) {
      // The text is moved into the result only once it has been converted.
      converted = convert_in_memory(structure.attempt.text, trace, job.record());
      converted.normalized = std::move(structure.attempt.text);
    } else {
      converted.outcome = batch::failed_run(
          batch::Failure{"Structure '" + structure.block + "' of '" + path +
                         "' is not converted: its normalized text cannot be had"});
    }
    // Copied, not moved: the whole file's check goes to each structure.
    converted.check = file.check;
    converted.fix = std::move(structure.attempt.summary);
    structures.push_back(std::move(converted));
  }
  return structures;
}

}  // namespace lf::python
