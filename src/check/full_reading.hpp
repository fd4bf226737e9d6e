#pragma once
// A full CIF reading of a file (tags, loops and quoting, by gemmi) reduced to the facts the
// check compares with the conversion: the cell, the file's own operations and the site table.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemmi::cif {
struct Document;
}  // namespace gemmi::cif

namespace lf::check {

// One row of the atom-site table as the full reader gives it.
struct FullSite {
  std::string label;
  std::string type_symbol;      // empty when the table has no type-symbol column
  std::string element;          // the element the reader derives (from the type symbol or label)
  std::array<double, 3> xyz{};  // not a number where the file gives none
  std::array<std::string, 3> xyz_text;
  double occupancy = 1.0;  // 1.0 where the file gives none
  std::string occupancy_text;
  bool dummy = false;  // the calc flag says "dum": a centroid or placeholder, no atom
};

// One operation of the file's own list: rows of coefficients of x, y, z, and the translation,
// both in 24ths of the cell edge as the full reader holds them.
struct FullOperation {
  std::string text;
  std::array<std::array<int, 3>, 3> rotation{};
  std::array<int, 3> translation{};
};

struct FullReading {
  // The document as the reader read it, kept so that the fix rewrites the file from this one
  // reading; none when the reader could not read the file. For one block read on its own
  // (read_block_in_full), the whole document it is part of.
  std::shared_ptr<const gemmi::cif::Document> document;
  // Empty when the reader could read the file; otherwise why not.
  std::string unreadable;
  // The file reads, but no data block has an _atom_site_fract_x column: it holds no structure.
  bool no_sites = false;
  int blocks_with_sites = 0;
  std::string block_name;
  // The space group the block names (Hermann-Mauguin, as written), empty when none.
  std::string space_group;
  // The operations of that space group, when the block has no list of its own and the reader
  // knows the name; used only to say what the file holds.
  std::optional<std::vector<FullOperation>> named_group_operations;
  bool has_cell = false;
  std::array<double, 6> cell{};  // a, b, c in angstrom, alpha, beta, gamma in degrees
  std::array<std::string, 6> cell_text;
  // The file's own operation list; absent when the block has none.
  std::optional<std::vector<FullOperation>> operations;
  // The operation the reader could not parse (then `operations` is absent).
  std::string unreadable_operation;
  int unreadable_operation_number = 0;
  std::vector<FullSite> sites;
  std::vector<std::string> site_tags;  // the tags of the loop that holds the sites, in order
  // That loop's values as the file writes them, row by row, in `document`; none when the sites
  // are not in a loop.
  const std::vector<std::string>* site_values = nullptr;
};

// Reads `bytes` as a CIF file and takes the data block that holds the atom sites and whose cell
// lengths are `lengths` (the cell the conversion read, in angstrom), or failing that the first
// block with atom sites. `lengths` is absent when the conversion read no cell. The reader's
// messages name the file `name` ("NAME:57:1: ..."). Running out of memory is no fault of the
// file: std::bad_alloc is passed on to the caller.
void read_in_full(std::string_view bytes, const std::optional<std::array<double, 3>>& lengths,
                  std::string_view name, FullReading& reading);

// Whether the texts of a file's data blocks (data_block_texts) begin the blocks of `document`,
// the whole file read in full, one for one and under the same names: each text alone then reads
// as its block of the document, which need not be read again. Not for texts with NUL bytes:
// the document was read without them.
bool texts_are_blocks_of(const std::vector<std::string_view>& block_texts,
                         const gemmi::cif::Document* document);

// The reading of block `index` of `document` (read in full already) as the reading of that
// block's text alone gives it: the block and its facts when it has atom sites, else no sites.
// `reading.document` is then the whole document.
void read_block_in_full(const std::shared_ptr<const gemmi::cif::Document>& document,
                        std::size_t index, FullReading& reading);

}  // namespace lf::check
