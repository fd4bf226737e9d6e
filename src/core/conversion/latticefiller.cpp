/*
 * Runs a conversion on a named file, an open descriptor or bytes in memory; all of these meet in
 * convert_source once there is a source to read. It ties the run record, the reader and the writer
 * into one Conversion, which run_phases hands from step to step. A step ends the run early by
 * throwing, and convert_source turns that into a RunOutcome.
 */
#include "core/conversion/latticefiller.hpp"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/basics/owned_descriptor.hpp"
#include "core/cell/cell_filling.hpp"
#include "core/cell/structure_writer.hpp"
#include "core/conversion/command_line.hpp"
#include "core/conversion/open_input.hpp"
#include "core/header/cell_geometry.hpp"
#include "core/header/header_scanner.hpp"
#include "core/run/conversion.hpp"
#include "core/sites/late_cell.hpp"
#include "core/sites/loop_locator.hpp"
#include "core/sites/row_reader.hpp"
#include "core/symmetry/operation_list.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

void run_phases(Conversion& run) {
  run.emit(kOneText, kBanner);
  // A start value that is neither operation-list tag: a line without a first item leaves the word
  // as it was, and scan_header may still compare it.
  run.record.word.assign("error reading");
  scan_header(run);
  cell_step(run);
  // Only a list that stops at an ending line leaves the atom-site loop to be located; otherwise
  // the rows are read straight away, without the two steps before them.
  if (read_operation_list(run) == ListEnd::kEndingLine) {
    late_cell_and_listing(run);
    locate_atom_site_loop(run);
    read_atom_rows(run, RowEntry::kAfterLocator);
  } else {
    read_atom_rows(run, RowEntry::kFromRejectedOp);
  }
  fill_cell(run);
  write_structure(run);
}

// What the run read and built, whichever way it ended.
void take_counts(const RunRecord& record, RunOutcome& outcome) {
  outcome.operations = record.nops;
  outcome.sites = record.nsites;
  outcome.atoms = record.natoms;
  outcome.warnings = record.warnings;
}

// A read of the input that failed for any reason but its end: the run ends as other failed
// reads do, with the system's reason.
RunEnd input_read_failed(const std::string& name, const InputReadFailure& failure) {
  // With an error number of 0 there is no system text to look up, so the failure's own reason is
  // used.
  const std::string reason =
      failure.error != 0 ? std::strerror(failure.error) : std::string(failure.reason);
  return RunEnd(StopReason::kReadFailed, "Error reading file '" + name + "': " + reason);
}

}  // namespace

RunOutcome convert_source(ByteSource& source, const std::string& name, bool trace,
                          OutputSink& standard_output, RunRecord& record) {
  // The record may come from an earlier run, so this precedes storing the name and the trace flag.
  record.reset();
  // The line buffer starts with the name, cut or padded to its 80 columns; the file itself is
  // opened by its whole name.
  record.line.assign(name);
  record.trace = trace;
  // Reader and writer work in blocks kept in the record, so one record can serve only one run at a
  // time.
  LineReader input(source, record.input_block);
  BufferedWriter out(standard_output, record.output_block);
  Conversion run{record, input, out};
  RunOutcome outcome;
  try {
    run_phases(run);
  } catch (const RunEnd& end) {
    outcome = end.outcome();
  } catch (const InputReadFailure& failure) {
    outcome = input_read_failed(name, failure).outcome();
  }
  // Outside the try block, so that output written before an early end is flushed too.
  out.flush();
  take_counts(record, outcome);
  return outcome;
}

RunOutcome convert(std::span<const std::string_view> arguments, OutputSink& standard_output) {
  const CommandLine command_line = read_command_line(arguments);
  if (command_line.request != CommandLine::Request::kConvert)
    return answer_without_converting(command_line, standard_output);
  auto record = std::make_unique<RunRecord>();
  return convert_file(command_line.file_name, command_line.trace, standard_output, *record);
}

RunOutcome convert_file(const std::string& name, bool trace, OutputSink& standard_output,
                        RunRecord& record) {
  int fd = -1;
  try {
    // open_input throws instead of returning a bad descriptor, so fd is valid below.
    fd = open_input(name);
  } catch (const RunEnd& end) {
    return end.outcome();
  }
  const OwnedDescriptor closer(fd);
  FdSource source(fd);
  return convert_source(source, name, trace, standard_output, record);
}

RunOutcome convert_open_file(int fd, const std::string& name, bool trace,
                             OutputSink& standard_output, RunRecord& record) {
  FdSource source(fd);
  return convert_source(source, name, trace, standard_output, record);
}

RunOutcome convert_bytes(std::string_view input, bool trace, OutputSink& standard_output) {
  auto record = std::make_unique<RunRecord>();
  return convert_bytes(input, trace, standard_output, *record);
}

RunOutcome convert_bytes(std::string_view input, bool trace, OutputSink& standard_output,
                         RunRecord& record) {
  // Stands in for the descriptor; from here on the run takes the same path as a file's.
  MemorySource source(input);
  return convert_source(source, "", trace, standard_output, record);
}

}  // namespace lf
