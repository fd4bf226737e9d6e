/*
 * Takes CIF bytes to plain text, one result per structure, and turns failures other than lack of
 * memory into Refused values. Control runs from normalize_bytes through normalize_file, which
 * parses, and normalize_document, which picks blocks, to normalize_block, which reads, settles and
 * writes one. The helpers below that level report by throwing Refusal; since normalize_block
 * catches it, one bad block does not cost the others their results.
 */
#include "normalize/normalize.hpp"

#include <cmath>
#include <exception>
#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>
#include <gemmi/util.hpp>
#include <new>

#include "cif/cif_document.hpp"
#include "core/header/tags.hpp"
#include "normalize/cell_atoms.hpp"
#include "normalize/operations.hpp"
#include "normalize/plain_text.hpp"
#include "normalize/refusal.hpp"
#include "normalize/site_settling.hpp"
#include "normalize/sites.hpp"

namespace lf::normalize {
namespace {

namespace cif = gemmi::cif;

std::array<double, 6> read_cell(const cif::Block& block) {
  std::array<double, 6> cell{};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string tag(kCellTags[i]);
    const std::string* value = const_cast<cif::Block&>(block).find_value(tag);
    if (value == nullptr || cif::is_null(*value))
      throw Refusal(i == 0 ? "no cell (no " + tag + ")" : "no " + tag + " in the cell");
    cell[i] = cif::as_number(*value);
    // as_number gives NaN for text that is no number, so this test catches unreadable values as
    // well as infinite ones.
    if (!std::isfinite(cell[i]))
      throw Refusal(tag + " '" + *value + "' is not a number the full reader reads");
  }
  return cell;
}

bool holds_sites(const cif::Block& block) {
  return const_cast<cif::Block&>(block).find_values("_atom_site_fract_x").item() != nullptr;
}

}  // namespace

BlockResult normalize_block(const cif::Block& block) {
  try {
    PlainStructure structure;
    structure.block_name = block.name;
    structure.cell = read_cell(block);
    structure.space_group_name = space_group_name(block);
    std::vector<std::string> warnings;
    structure.sites = read_sites(block, warnings);
    // Needs the cell read first: alpha and gamma let a symbol lookup tell the rhombohedral setting
    // of a group from the hexagonal one.
    structure.operations = read_operations(block, structure.cell[3], structure.cell[5], warnings);
    settle_sites(structure, warnings);
    require_room_for_cell_atoms(structure);
    // The warnings travel only with a success; a refusal drops those gathered so far.
    return Normalized{block.name, plain_text(structure), std::move(warnings)};
  } catch (const Refusal& refusal) {
    return Refused{block.name, refusal.what()};
  } catch (const std::bad_alloc&) {
    throw;  // no fault of the file
  } catch (const std::exception& error) {
    return Refused{block.name, "the full reader cannot read the block: " +
                                   lf::cif_reading::first_line(error.what())};
  }
}

std::vector<BlockResult> normalize_file(std::string_view bytes,
                                        const std::optional<std::string>& block,
                                        std::string_view name) {
  cif::Document document;
  try {
    document = lf::cif_reading::read_document(bytes, std::string(name));
  } catch (const std::bad_alloc&) {
    throw;  // no fault of the file
  } catch (const std::exception& error) {
    return {Refused{
        "", "the full reader cannot read the file: " + lf::cif_reading::first_line(error.what())}};
  }
  return normalize_document(document, block);
}

std::vector<BlockResult> normalize_document(const cif::Document& document,
                                            const std::optional<std::string>& block) {
  std::vector<BlockResult> results;
  for (const cif::Block& b : document.blocks) {
    if (block) {
      // iequal expects its second argument in lower case already. The first block that matches is
      // the answer, and it is not asked for sites first, so a named block without them gets its
      // result from normalize_block.
      if (gemmi::iequal(b.name, gemmi::to_lower(*block)))
        return {normalize_block(b)};  // names ignore case
    } else if (holds_sites(b)) {
      results.push_back(normalize_block(b));
    }
  }
  // With a name given, the loop returns at a match, so reaching this point means that none
  // matched.
  if (block) return {Refused{*block, "no data block named '" + *block + "'"}};
  if (results.empty())
    return {Refused{
        "", document.blocks.empty() ? "no data block" : "no atom sites (no _atom_site_fract_x)"}};
  return results;
}

BlockResult normalize_bytes(std::string_view bytes, const std::optional<std::string>& block,
                            std::string_view how_to_choose, std::string_view name) {
  std::vector<BlockResult> results = normalize_file(bytes, block, name);
  // A lone result passes through unchanged, whether text or refusal. Otherwise there are several,
  // and blocks that were themselves refused are counted and named too.
  if (results.size() == 1) return std::move(results.front());
  std::string names;
  for (const BlockResult& result : results)
    names += (names.empty() ? "" : ", ") +
             std::visit([](const auto& r) { return r.block_name; }, result);
  return Refused{"", std::to_string(results.size()) + " structures (" + names +
                         "): " + std::string(how_to_choose)};
}

}  // namespace lf::normalize
