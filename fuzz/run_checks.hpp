#pragma once
// The checks the fuzzer makes on every input besides the sanitizers' own. Any breach aborts,
// which libFuzzer reports as a crash. None of them allocates: a long output is walked in place.
#include <string_view>

#include "core/run/run_end.hpp"

namespace fuzz {

// Reports a breach on standard error (`what`, and the text it concerns when there is one) and
// aborts.
[[noreturn]] void fail(const char* what, std::string_view detail = {});

// The run ended in one of the converter's defined ways: its exit status and standard error are
// those of its ending, and standard output starts with the banner and closes the way that
// ending closes it.
void check_ending(const lf::RunOutcome& outcome, std::string_view output);

// Trace mode leaves the ending as it is: the same kind, exit status and standard error.
void check_same_ending(const lf::RunOutcome& traced, const lf::RunOutcome& plain);

// Trace mode only adds lines: with its trace lines taken out, the traced output is the plain
// output byte for byte. Both outputs have passed check_ending.
void check_trace_only_adds(std::string_view traced, std::string_view plain);

// The line reader splits the bytes into the records a plain reference split gives, both when it
// reads them in one block and when it gets them a few bytes at a time.
void check_line_reading(std::string_view input);

}  // namespace fuzz
