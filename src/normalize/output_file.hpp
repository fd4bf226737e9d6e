#pragma once
// Files of the plain form in an output folder: written whole through a temporary, never
// replacing a file already there, never through a link.
#include <optional>
#include <string>
#include <string_view>

#include "files/folder.hpp"

namespace lf::normalize {

// "NAME.BLOCK.cif" for the structure in block `block` of input file `input`: NAME is the input's
// file name without its directory and its .cif extension; characters of the block name that do
// not belong in a file name become "_".
std::string output_name(const std::string& input, const std::string& block);

// Writes `text` to a new file `name` in the folder open as `folder`, under a temporary name
// that is then given the file's name, so that a kill at any moment leaves the whole file or
// none (the temporary of a killed run is removed by the next). A file that is already there is
// left alone: it counts as written when it holds exactly `text` (normalizing again gives the
// same bytes), and otherwise the write is refused. Returns the reason of a refusal or a failed
// write (after which no partial file is left); nothing on success.
std::optional<std::string> write_new_file(const files::Folder& folder, const std::string& name,
                                          std::string_view text);

}  // namespace lf::normalize
