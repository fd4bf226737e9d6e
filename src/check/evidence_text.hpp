#pragma once
// How the check writes values into its evidence: numbers, quoted texts, counted nouns and
// symmetry operations in xyz notation.
#include <string>
#include <string_view>

#include "core/run/run_record.hpp"

namespace lf::check {

std::string number_text(double v, const char* format = "%.6g");
// The text between backquotes, as the evidence quotes what a file holds.
std::string quoted(std::string_view text);
// Without leading and trailing blanks.
std::string trimmed(std::string_view text);
// "1 operation", "3 operations".
std::string plural(int n, const char* one, const char* many);
// A translation as a signed fraction in lowest terms ("+1/2"), or as a number when it is no
// whole number of twelfths.
std::string fraction_text(double translation);
// An operation in xyz notation, such as "-y,x-y,z+1/3".
std::string operation_text(const SymmetryOp& op);

}  // namespace lf::check
