#pragma once
// The whole text of one input in memory, for a program that needs all of it before it can
// begin (the normalizer and the module's normalize): opened as the batch and the check open
// their inputs, a compressed file taken as the text it holds, and every reason it cannot be
// had worded as theirs are.
#include <optional>
#include <string>

#include "core/text_in/held_input.hpp"
#include "pipeline/failure.hpp"
#include "pipeline/input_file.hpp"

namespace lf::batch {

// Reads the opened input `input`, named `name`, to its end into `held` (a NAME.gz input as its
// text); why it could not be read whole, with the system's error number where there is one.
std::optional<Failure> hold_whole_input(const OpenedInput& input, const std::string& name,
                                        HeldInput& held);

// The input at `path` (standard input for "-"), opened and read whole into `held`; why not.
std::optional<Failure> read_whole_input(const std::string& path, HeldInput& held);

}  // namespace lf::batch
