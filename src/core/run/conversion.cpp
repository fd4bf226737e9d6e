/*
 * Turns failed reads into thrown run ends, except in read_word, which leaves the status in the
 * record for its caller to test.
 */
#include "core/run/conversion.hpp"

#include <string>

#include "core/run/run_end.hpp"

namespace lf {
namespace {

std::string failure_reason(const ReadResult& result) {
  switch (result.failure) {
    case ReadFailure::kBadReal:
      return "Bad real number in item " + std::to_string(result.item) + " of list input";
    case ReadFailure::kInvalidString:
      return "Invalid string input in item " + std::to_string(result.item);
    default:
      return "End of file";
  }
}

}  // namespace

void Conversion::require_line() {
  if (!read_line()) runtime_error_end(StopReason::kEndOfFile, "End of file");
}

void Conversion::require_values(std::string_view text, std::initializer_list<ReadTarget> targets) {
  ReadResult result = read_values(text, targets);
  // Running out of text counts as the end of the file, any other failure as a bad value; ending_of
  // makes both kFailed, so the run exits with status 2 and this reason on standard error.
  if (result.status != kReadOk)
    runtime_error_end(
        result.failure == ReadFailure::kEndOfText ? StopReason::kEndOfFile : StopReason::kBadValue,
        failure_reason(result));
}

void Conversion::read_word() {
  record.ios = read_first_value(record.line.view(), record.word).status;
}

}  // namespace lf
