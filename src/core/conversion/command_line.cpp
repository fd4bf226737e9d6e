/*
 * Sorts the arguments into one CommandLine value and answers those that ask for no conversion.
 * Help and version requests are looked for first, then the number of arguments is checked, then
 * each argument is taken as trace switch, unknown option or file name; the first problem found
 * ends the reading. Usage and version text go out through the sink, while a refusal travels as
 * text in the returned RunOutcome and leaves the sink untouched.
 */
#include "core/conversion/command_line.hpp"

#include <cstring>
#include <string>

#include "core/basics/version.hpp"

namespace lf {
namespace {

constexpr std::string_view kUsage =
    "Usage: latticefiller [-c] FILE\n"
    "       latticefiller -h | --help | --version\n"
    "\n"
    "Reads the CIF-style crystal file FILE, applies every symmetry operation to every atom\n"
    "site and writes the complete unit cell in keyword blocks ($cell vectors, $coordinates,\n"
    "$end) to standard output.\n"
    "\n"
    "  -c          also write trace lines (beginning ck_) on how the input was scanned;\n"
    "              it may stand before or after FILE\n"
    "  -h, --help  write this text and exit\n"
    "  --version   write the version and exit\n"
    "\n"
    "The conversion and its messages go to standard output; only STOP texts and the reasons\n"
    "for exit status 2 go to standard error. A name beginning with '-' is given as ./-name.\n"
    "The file is only read; a missing file is never created.\n"
    "\n"
    "Exit status: 0 when the run completed (its last line begins with $end), stopped with a\n"
    "STOP text, or found no cell; 2 when FILE could not be opened or read, standard output\n"
    "could not be written, or the command line was wrong.\n"
    "\n"
    "More: man latticefiller\n";

// A prefix match, so "-cell" switches trace on as "-c" does. Test this before is_option, which
// accepts these arguments too.
bool is_trace_switch(std::string_view argument) {
  return argument.starts_with("-c");
}

bool is_option(std::string_view argument) {
  return argument.starts_with("-");
}

// Only spaces go, not tabs: in "a b  " the last other character is at index 2, so three characters
// stay. An argument of spaces alone gives an empty name.
std::string without_trailing_blanks(std::string_view argument) {
  std::size_t end = argument.find_last_not_of(' ');
  return std::string(argument.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

CommandLine mistake(std::string reason) {
  CommandLine line;
  line.request = CommandLine::Request::kMistake;
  line.mistake = std::move(reason);
  return line;
}

CommandLine request(CommandLine::Request wanted) {
  CommandLine line;
  line.request = wanted;
  return line;
}

RunOutcome written_to(OutputSink& sink, std::string_view text) {
  sink.write(text.data(), text.size());
  return RunOutcome{};
}

}  // namespace

CommandLine read_command_line(std::span<const std::string_view> arguments) {
  // Asking for help or the version wins over anything else on the line.
  for (std::string_view a : arguments)
    if (a == "-h" || a == "--help") return request(CommandLine::Request::kHelp);
  // A second pass, so that help wins in either order: "--version -h" gives the usage text.
  for (std::string_view a : arguments)
    if (a == "--version") return request(CommandLine::Request::kVersion);
  if (arguments.empty()) return mistake("no input file given");
  if (arguments.size() > 2)
    return mistake("too many arguments: one file name and -c at most (one file per run)");

  CommandLine line;
  // A flag rather than a test for an empty file_name, because an argument of spaces alone leaves
  // the name empty and still counts as given.
  bool named = false;
  for (std::string_view a : arguments) {
    if (is_trace_switch(a)) {
      line.trace = true;
    } else if (is_option(a)) {
      return mistake("unknown option '" + std::string(a) + "' (a file name beginning with '-' " +
                     "is given as ./" + std::string(a) + ")");
    } else if (named) {
      return mistake("more than one file name ('" + line.file_name + "' and '" + std::string(a) +
                     "'): one file per run");
    } else {
      line.file_name = without_trailing_blanks(a);
      named = true;
    }
  }
  // Reached when there were only switches, as with "-c -c", which passes the count check above.
  if (!named) return mistake("no input file given");
  return line;
}

RunOutcome answer_without_converting(const CommandLine& command_line, OutputSink& standard_output) {
  switch (command_line.request) {
    case CommandLine::Request::kHelp:
      return written_to(standard_output, usage_text());
    case CommandLine::Request::kVersion:
      // The view points into the temporary string from version_text(), which lives until
      // written_to has returned.
      return written_to(standard_output, version_text());
    // A conversion request would be refused here as well, so convert() sorts those out before
    // calling.
    case CommandLine::Request::kConvert:
    case CommandLine::Request::kMistake:
      break;
  }
  RunOutcome refused;
  refused.exit_status = 2;
  refused.ending = Ending::kFailed;
  refused.stop = StopReason::kCommandLine;
  refused.standard_error = "latticefiller: " + command_line.mistake + "\n" + std::string(kUsage);
  return refused;
}

RunOutcome standard_output_failed(int error) {
  RunOutcome failed;
  failed.exit_status = 2;
  failed.ending = Ending::kFailed;
  failed.stop = StopReason::kWriteFailed;
  // strerror may reuse its buffer on a later call; the text is copied into the string at once.
  failed.standard_error =
      std::string("Error writing standard output: ") + std::strerror(error) + "\n";
  return failed;
}

std::string_view usage_text() {
  return kUsage;
}

std::string version_text() {
  return "latticefiller vers " + std::string(kBannerNumber) + ", project version " +
         std::string(kProjectVersion) + "\n";
}

}  // namespace lf
