#pragma once
// The normalized text of a fixed file, written beside its output as NAME.normalized.cif so
// that the user can see what was converted. Its first line is a CIF comment that marks it as
// the batch's own: such a file is written over by a later batch, anything else is not.
#include <string>
#include <string_view>

#include "files/folder.hpp"
#include "pipeline/input_discovery.hpp"

namespace lf::batch {

// The first line of every normalized file the batch writes, with its line feed, and without.
inline constexpr std::string_view kNormalizedMarkerLine =
    "# latticefiller-batch --fix: this structure in the plain form latticefiller reads as "
    "published\n";
inline constexpr std::string_view kNormalizedMarker =
    kNormalizedMarkerLine.substr(0, kNormalizedMarkerLine.size() - 1);

// "a/x.normalized.cif" for the output "a/x.out".
std::string normalized_path(const std::string& output);

// Writes `text` (which begins with the marker) to `path`, whose folder is open as `folder`,
// under a temporary name renamed into place. Refused when the path leads to an input, or when
// something other than a normalized file of the batch stands there (unless `force`). On failure
// says why.
bool write_normalized(const files::Folder& folder, const std::string& path, std::string_view text,
                      bool force, const FileIdentities& inputs, std::string& problem);

}  // namespace lf::batch
