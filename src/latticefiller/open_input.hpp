#pragma once
#include <string>

namespace lf {

// Opens the input for reading and writing (never creating it); falls back to
// reading only, then to writing only, when permission is missing. Returns the descriptor, or
// ends the run with the diagnostic for the reason it cannot be opened.
int open_input(const std::string& name);

}  // namespace lf
