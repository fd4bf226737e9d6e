#pragma once
#include <string>

namespace lf {

// Opens the input for reading only (never creating it). Returns the descriptor, or ends the run
// with the diagnostic for the reason it cannot be opened.
int open_input(const std::string& name);

}  // namespace lf
