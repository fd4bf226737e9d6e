// FileConverter's part of --fix for a file of several structures: the converter reads only the
// first, so each structure is converted from its own normalized text to NAME.BLOCK.out, with
// NAME.BLOCK.normalized.cif beside it, and has a row of its own after the file's.
#include "pipeline/file_converter.hpp"
#include "pipeline/input_version.hpp"
#include "pipeline/normalized_file.hpp"

namespace lf::batch {
namespace {

// A block name as part of a file name: letters, digits, '-', '_' and '.' as they are, anything
// else (a slash above all) as '_', so that the output stays beside the file's own.
std::string file_name_part(const std::string& block) {
  std::string part = block;
  for (char& c : part) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) c = '_';
  }
  if (part.empty() || part.front() == '.') part.insert(part.begin(), '_');
  return part;
}

}  // namespace

std::string structure_output(const std::string& output, const std::string& block) {
  constexpr std::string_view kOut = ".out";
  std::string stem = output;
  if (stem.ends_with(kOut)) stem.resize(stem.size() - kOut.size());
  return stem + "." + file_name_part(block) + std::string(kOut);
}

void FileConverter::convert_each_structure(const InputEntry& input, const OpenedInput& opened,
                                           FileResult& result) {
  for (StructureAttempt& each : job_.each_structure(job_settings_)) {
    FileResult row;
    row.path = input.path;
    row.verdict = result.verdict;
    row.check = result.check;
    row.fix = each.attempt.summary;
    row.fix_agrees = each.attempt.agrees;
    write_structure(input, opened, each, row);
    result.structures.push_back(std::move(row));
  }
}

void FileConverter::write_structure(const InputEntry& input, const OpenedInput& opened,
                                    StructureAttempt& each, FileResult& row) {
  const std::string path = structure_output(input.output, each.block);
  if (!each.attempt.fixed) {
    row.run = failed_run(Failure{"Structure '" + each.block + "' of '" + input.path +
                                 "' is not converted: its normalized text cannot be had"});
    return;
  }
  std::string problem;
  if (planned_.contains(path)) {
    refuse_output("Output '" + path + "' is the output of another input; not written", row);
    return;
  }
  if (!output_.reach(path, folders_, problem)) return refuse_output(problem, row);
  int unreadable = 0;
  const OutputState state = output_state(opened, unreadable);
  if (state == OutputState::kIsAnInput || state == OutputState::kNotOurs ||
      state == OutputState::kUnreadable) {
    refuse_output("'" + path + "' is an input or not a latticefiller output; not written", row);
    return;
  }
  if (!write_normalized(output_.folder(), normalized_path(path), each.attempt.text, settings_.force,
                        input_files_, problem) ||
      !output_.open(problem)) {
    output_.abandon();
    return refuse_output(problem, row);
  }
  output_.sink().write(each.attempt.output.data(), each.attempt.output.size());
  row.run = std::move(each.attempt.run);
  row.read = true;
  row.fixed = true;
  row.microseconds = each.attempt.microseconds;
  // Placed over what was looked at, or only where nothing stood: a file come there since stays.
  const int error = output_.commit(placing_for(state), version_stamp(opened));
  if (error != 0) {
    output_.abandon();
    return refuse_output(cannot_write(path, error), row);
  }
  row.output = path;
}

}  // namespace lf::batch
