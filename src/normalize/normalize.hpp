#pragma once
// Rewrites a structure of a CIF file into the plain form the converter reads as its authors
// meant: one data block, the cell as six plain numbers, one quoted operation per line under
// _symmetry_equiv_pos_as_xyz, and the site loop in the column order the converter's positional
// reading needs, each label beginning with the site's element.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gemmi::cif {
struct Block;
struct Document;
}  // namespace gemmi::cif

namespace lf::normalize {

// The plain text of one structure, and what the reader should know about it.
struct Normalized {
  std::string block_name;
  std::string text;
  std::vector<std::string> warnings;  // e.g. that only the identity could be written
};

// A structure (or file) that cannot be written in the plain form, and why.
struct Refused {
  std::string block_name;  // empty when the refusal is about the file as a whole
  std::string reason;
};

using BlockResult = std::variant<Normalized, Refused>;

// One data block that holds atom sites.
BlockResult normalize_block(const gemmi::cif::Block& block);

// Every structure (data block with atom sites) of the file, in file order; only the block
// named `block` when one is given. A file the reader cannot read, without structures or
// without the named block gives one refusal; the reader's messages name the file `name`.
inline constexpr std::string_view kUnnamedFile = "file";
std::vector<BlockResult> normalize_file(std::string_view bytes,
                                        const std::optional<std::string>& block,
                                        std::string_view name = kUnnamedFile);
// The same for a document read already (as the check reads it), so that it is read once.
std::vector<BlockResult> normalize_document(const gemmi::cif::Document& document,
                                            const std::optional<std::string>& block);

// How a refusal of several structures tells the reader to choose, in the words of the program's
// command line; other interfaces give their own.
inline constexpr std::string_view kChooseOnCommandLine =
    "pick one with --block NAME or write each with --out DIR";

// The one structure of the file: the named block, or the file's only structure. Several
// structures and no name is a refusal, which ends with `how_to_choose`.
BlockResult normalize_bytes(std::string_view bytes, const std::optional<std::string>& block,
                            std::string_view how_to_choose = kChooseOnCommandLine,
                            std::string_view name = kUnnamedFile);

}  // namespace lf::normalize
