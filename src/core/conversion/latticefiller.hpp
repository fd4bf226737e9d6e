#pragma once
// The conversion as a library call: the command-line arguments in, standard output into a
// sink, and how the run ended (exit status and standard-error text) out.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/basics/version.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "core/text_in/line_reader.hpp"
#include "core/text_out/writer.hpp"

namespace lf {

// The first line of every conversion's output: the converter's number after a fixed start,
// joined once at compile time.
inline constexpr std::string_view kBannerStart = "$dolines      latticefiller vers ";
inline constexpr auto kBannerCharacters = [] {
  std::array<char, kBannerStart.size() + kBannerNumber.size()> text{};
  std::ranges::copy(kBannerNumber, std::ranges::copy(kBannerStart, text.begin()).out);
  return text;
}();
inline constexpr std::string_view kBanner{kBannerCharacters.data(), kBannerCharacters.size()};

// `arguments` are the command-line arguments after the program name: the input file name and
// the optional trace switch "-c", or a request for the usage text or the version
// (core/conversion/command_line.hpp says which command lines are refused).
RunOutcome convert(std::span<const std::string_view> arguments, OutputSink& standard_output);

// One conversion of the file `name` on a run record the caller keeps (one per thread), so that
// many files convert without a new record each. After the call the record holds what the run
// read and built, as far as it got.
RunOutcome convert_file(const std::string& name, bool trace, OutputSink& standard_output,
                        RunRecord& record);

// The same conversion of a file the caller has opened for reading as `fd` (and closes), for
// callers that must see what they open before it is read; `name` is the name it was opened by.
RunOutcome convert_open_file(int fd, const std::string& name, bool trace,
                             OutputSink& standard_output, RunRecord& record);

// A whole conversion reading its input from `source`, under the file name `name`; a read of
// the source that fails ends the run with the system's reason, as a failed read of a file does.
RunOutcome convert_source(ByteSource& source, const std::string& name, bool trace,
                          OutputSink& standard_output, RunRecord& record);

// A whole conversion over bytes already in memory, as if they were the input file: for the
// fuzzer and for tests that need no file.
RunOutcome convert_bytes(std::string_view input, bool trace, OutputSink& standard_output);
RunOutcome convert_bytes(std::string_view input, bool trace, OutputSink& standard_output,
                         RunRecord& record);

}  // namespace lf
