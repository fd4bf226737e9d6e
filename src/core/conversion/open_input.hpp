#pragma once
#include <string>

namespace lf {

// Opens the input for reading only (never creating it). Returns the descriptor, or ends the run
// with the diagnostic for the reason it cannot be opened.
int open_input(const std::string& name);

// Why the input `name` cannot be opened, in the converter's words for the system's error
// number: "File 'NAME' does not exist", "Permission denied trying to open file 'NAME'", "'NAME'
// is a directory", or the system's text. Every program that opens an input says it so.
std::string open_failure_text(int error, const std::string& name);

}  // namespace lf
