#pragma once
// The converter's command line: which file to convert and whether to trace, or a request for
// the usage text or the version, or a mistake that is explained instead of converting anything.
#include <span>
#include <string>
#include <string_view>

#include "core/run/run_end.hpp"
#include "core/text_out/writer.hpp"

namespace lf {

struct CommandLine {
  enum class Request { kConvert, kHelp, kVersion, kMistake };
  Request request = Request::kConvert;
  std::string file_name;  // the whole argument, trailing blanks removed
  bool trace = false;     // an argument beginning "-c"
  std::string mistake;    // why the command line was refused
};

// `arguments` are those after the program name.
CommandLine read_command_line(std::span<const std::string_view> arguments);

// Answers a command line that asks for no conversion: the usage text or the version on
// standard output (exit status 0), or the mistake and the usage text on standard error (exit
// status 2).
RunOutcome answer_without_converting(const CommandLine& command_line, OutputSink& standard_output);

// The ending of a run whose standard output could not be written (`error` is the errno).
RunOutcome standard_output_failed(int error);

std::string_view usage_text();
std::string version_text();

}  // namespace lf
