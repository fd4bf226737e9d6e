#include "check/full_reading.hpp"

#include <cmath>
#include <exception>
#include <gemmi/cif.hpp>
#include <gemmi/smcif.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/util.hpp>
#include <new>
#include <string>
#include <utility>

#include "check/block_texts.hpp"
#include "cif/cif_document.hpp"
#include "core/basics/table_index.hpp"
#include "core/header/tags.hpp"

namespace lf::check {
namespace {

namespace cif = gemmi::cif;

bool has_sites(cif::Block& block) {
  // The item is null only when the tag is absent, so a single tag-value pair counts as well as a
  // loop column.
  return block.find_values("_atom_site_fract_x").item() != nullptr;
}

double cell_value(const cif::Block& block, std::string_view tag) {
  const std::string* value = block.find_value(std::string(tag));
  return value == nullptr ? NAN : cif::as_number(*value);
}

bool same_length(double ours, double theirs) {
  // The tolerance is relative: a length of 10 may differ by 0.00001. NaN compares false, so a
  // block with a missing or unknown length never matches.
  return std::fabs(ours - theirs) <= 1e-6 * std::fabs(theirs);
}

// The block with sites whose cell lengths the conversion read; else the first with sites.
cif::Block* choose_block(cif::Document& document,
                         const std::optional<std::array<double, 3>>& lengths) {
  cif::Block* first = nullptr;
  for (cif::Block& block : document.blocks) {
    if (!has_sites(block)) continue;
    if (first == nullptr) first = &block;
    // Without lengths nothing can match, and the first block with sites is returned after the
    // loop.
    if (!lengths) continue;
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
      same = same && same_length((*lengths)[i], cell_value(block, kCellTags[i]));
    if (same) return &block;
  }
  return first;
}

void read_cell(const cif::Block& block, FullReading& reading) {
  reading.has_cell = true;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string* value = block.find_value(std::string(kCellTags[i]));
    reading.cell_text[i] = value == nullptr ? "" : *value;
    reading.cell[i] = value == nullptr ? NAN : cif::as_number(*value);
  }
  // Length a alone decides this; the other five values may still be NaN when has_cell is true.
  reading.has_cell = !std::isnan(reading.cell[0]);
}

void read_space_group_name(const cif::Block& block, FullReading& reading) {
  for (const char* tag : {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"}) {
    const std::string* value = block.find_value(tag);
    // A null value (? or .) counts as absent, so the second tag still gets its chance.
    if (value == nullptr || cif::is_null(*value)) continue;
    reading.space_group = cif::as_string(*value);
    const std::size_t end = reading.space_group.find_last_not_of(' ');
    reading.space_group.erase(end == std::string::npos ? 0 : end + 1);
    return;
  }
}

// The operation under the text it is shown by: the file's own, or the one gemmi writes for it.
FullOperation operation_of(const gemmi::Op& op, std::string text) {
  FullOperation operation;
  operation.text = std::move(text);
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) operation.rotation[r][c] = op.rot[r][c];
    operation.translation[r] = op.tran[r];
  }
  return operation;
}

// The operations of the named space group, when the reader knows the name.
void read_named_group(FullReading& reading) {
  if (reading.space_group.empty()) return;
  const gemmi::SpaceGroup* group = gemmi::find_spacegroup_by_name(reading.space_group);
  if (group == nullptr) return;
  std::vector<FullOperation> operations;
  for (const gemmi::Op& op : group->operations())
    operations.push_back(operation_of(op, op.triplet()));
  reading.named_group_operations = std::move(operations);
}

void read_operations(cif::Block& block, FullReading& reading) {
  cif::Column column = block.find_values(std::string(kOperationTagXyz));
  if (column.item() == nullptr) column = block.find_values(std::string(kOperationTagSymop));
  if (column.item() == nullptr) {
    read_named_group(reading);
    return;
  }
  std::vector<FullOperation> operations;
  int number = 0;
  for (const std::string& value : column) {
    ++number;
    FullOperation operation;
    operation.text = cif::as_string(value);
    try {
      operation = operation_of(gemmi::parse_triplet(operation.text), operation.text);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      reading.unreadable_operation = operation.text;
      reading.unreadable_operation_number = number;
      return;
    }
    operations.push_back(std::move(operation));
  }
  reading.operations = std::move(operations);
}

std::string text_or_empty(cif::Table::Row& row, int column) {
  return row.has(column) ? row[column] : std::string();
}

// What gemmi's small-structure reading refuses in a block besides its sites: a cell given in a
// loop of other than one row, cell angles of 0 degrees, and a wavelength loop without values.
// The check reads the sites itself (below), and these keep its refusals gemmi's, word for word.
void refuse_as_gemmi_would(cif::Block& block) {
  cif::Table cell = block.find(
      "_cell_", {"length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"});
  if (cell.ok()) {
    cif::Table::Row c = cell.one();
    if (!cif::is_null(c[0]) && !cif::is_null(c[1]) && !cif::is_null(c[2]))
      gemmi::UnitCell().set(cif::as_number(c[0]), cif::as_number(c[1]), cif::as_number(c[2]),
                            cif::as_number(c[3]), cif::as_number(c[4]), cif::as_number(c[5]));
  }
  if (cif::Column wavelength = block.find_values("_diffrn_radiation_wavelength")) wavelength.at(0);
}

// The element gemmi's small-structure reading derives from a site's type symbol (or, without
// one, its label).
std::string element_of(const std::string& symbol) {
  gemmi::SmallStructure::Site site;
  gemmi::split_element_and_charge(symbol, &site);
  return site.element.name();
}

// One row of the site table, into `full`, as gemmi's small-structure reading takes it: label,
// type symbol, coordinates (not a number where the value is '?' or '.'; 0 where the column is
// missing) and occupancy (1 where there is none).
void read_site(cif::Table::Row& row, FullSite& full) {
  enum { kLabel, kSymbol, kX, kY, kZ, kOccupancy, kCalcFlag };
  full.label = cif::as_string(row[kLabel]);
  if (row.has(kSymbol)) full.type_symbol = cif::as_string(row[kSymbol]);
  full.element = element_of(row.has(kSymbol) ? full.type_symbol : full.label);
  for (int i = 0; i < 3; ++i) {
    if (row.has(kX + i)) full.xyz[at(i)] = cif::as_number(row[kX + i]);
    full.xyz_text[at(i)] = text_or_empty(row, kX + i);
  }
  if (row.has(kOccupancy)) full.occupancy = cif::as_number(row[kOccupancy], 1.0);
  full.occupancy_text = text_or_empty(row, kOccupancy);
  full.dummy = row.has(kCalcFlag) && gemmi::iequal(cif::as_string(row[kCalcFlag]), "dum");
}

void read_sites(cif::Block& block, FullReading& reading) {
  refuse_as_gemmi_would(block);
  cif::Table table = block.find("_atom_site_", {"label", "?type_symbol", "?fract_x", "?fract_y",
                                                "?fract_z", "?occupancy", "?calc_flag"});
  reading.sites.reserve(static_cast<std::size_t>(table.length()));
  for (cif::Table::Row row : table) read_site(row, reading.sites.emplace_back());
  const cif::Item* loop = block.find_loop_item("_atom_site_fract_x");
  if (loop == nullptr) return;
  reading.site_tags = loop->loop.tags;
  reading.site_values = &loop->loop.values;
}

int count_blocks_with_sites(cif::Document& document) {
  int count = 0;
  for (cif::Block& block : document.blocks) count += has_sites(block) ? 1 : 0;
  return count;
}

// The facts of `block`, the one chosen of the document `reading` holds.
void read_block(cif::Block& block, FullReading& reading) {
  reading.block_name = block.name;
  try {
    read_cell(block, reading);
    read_space_group_name(block, reading);
    read_operations(block, reading);
    read_sites(block, reading);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    reading.unreadable = std::string("the full reader cannot read the block: ") + error.what();
  }
}

}  // namespace

void read_in_full(std::string_view bytes, const std::optional<std::array<double, 3>>& lengths,
                  std::string_view name, FullReading& reading) {
  reading = FullReading();
  auto read = std::make_shared<cif::Document>();
  try {
    *read = lf::cif_reading::read_document(bytes, std::string(name));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    reading.unreadable =
        "the full reader cannot read the file: " + lf::cif_reading::first_line(error.what());
    return;
  }
  reading.document = read;
  cif::Document& document = *read;
  reading.blocks_with_sites = count_blocks_with_sites(document);
  cif::Block* block = choose_block(document, lengths);
  if (block == nullptr) {
    reading.no_sites = true;
    return;
  }
  read_block(*block, reading);
}

bool texts_are_blocks_of(const std::vector<std::string_view>& block_texts,
                         const gemmi::cif::Document* document) {
  if (document == nullptr || block_texts.size() != document->blocks.size()) return false;
  for (std::size_t i = 0; i < block_texts.size(); ++i)
    if (block_texts[i].find('\0') != std::string_view::npos ||
        data_block_name(block_texts[i]) != document->blocks[i].name)
      return false;
  return true;
}

void read_block_in_full(const std::shared_ptr<const gemmi::cif::Document>& document,
                        std::size_t index, FullReading& reading) {
  reading = FullReading();
  reading.document = document;
  // gemmi looks values up through non-const blocks; nothing here changes the block.
  cif::Block& block = const_cast<cif::Block&>(document->blocks.at(index));
  if (!has_sites(block)) {
    reading.no_sites = true;
    return;
  }
  reading.blocks_with_sites = 1;
  read_block(block, reading);
}

}  // namespace lf::check
