/*
 * Lays out a finished structure as text by appending the header, the operations and the sites to
 * one string, in that order. The values are taken as already settled; the checks made here concern
 * only what fits the layout. A group name that cannot be quoted is left out, while a site row that
 * is too long refuses the whole structure.
 */
#include "normalize/plain_text.hpp"

#include "core/header/tags.hpp"
#include "core/text_in/line_reader.hpp"
#include "normalize/number_text.hpp"
#include "normalize/operations.hpp"
#include "normalize/refusal.hpp"
#include "normalize/site_label.hpp"

namespace lf::normalize {
namespace {

constexpr std::size_t kCellValueColumn = 18;  // 0-based: the value begins in column 19

// A value with blanks needs quotes; one holding the quote characters themselves is left out.
bool quotable(const std::string& text) {
  // Bytes beyond ASCII fail on either kind of char: they are negative where it is signed and above
  // '~' where it is not.
  for (char c : text)
    if (c == '\'' || c == '"' || c < ' ' || c > '~') return false;
  return !text.empty();
}

void write_header(const PlainStructure& s, std::string& out) {
  out += "data_" + s.block_name + "\n";
  if (quotable(s.space_group_name))
    out += "_symmetry_space_group_name_H-M '" + s.space_group_name + "'\n";
  for (std::size_t i = 0; i < 6; ++i) {
    std::string line(kCellTags[i]);
    // Pads the tag with blanks. The longest cell tags, such as _cell_angle_alpha, have 17
    // characters, so one blank still parts tag and value.
    line.resize(kCellValueColumn, ' ');
    out += line + number_text(s.cell[i]) + "\n";
  }
}

void write_operations(const PlainStructure& s, std::string& out) {
  out += "loop_\n";
  out += kOperationTagXyz;
  out += '\n';
  for (const PlainOperation& op : s.operations) {
    out += '\'';
    out += operation_text(op);
    out += "'\n";
  }
}

// The row after its label: the coordinates, the type symbol and the occupancy.
std::string row_after_label(const PlainSite& site) {
  // Each field brings its own leading blank, so the label can be put directly in front.
  std::string rest;
  for (double v : site.xyz) {
    rest += ' ';
    rest += number_text(v);
  }
  rest += ' ';
  rest += site.type_symbol;
  rest += ' ';
  rest += number_text(site.occupancy);
  return rest;
}

void write_sites(const PlainStructure& s, std::string& out) {
  out +=
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_type_symbol\n_atom_site_occupancy\n";
  for (std::size_t i = 0; i < s.sites.size(); ++i) {
    const PlainSite& site = s.sites[i];
    const std::string rest = row_after_label(site);
    // The label gets what the rest leaves over: a rest of 45 characters leaves 35 of 80. The sizes
    // are unsigned, so without the guard a longer rest would wrap to a huge room.
    const std::size_t room = rest.size() < kLineWidth ? kLineWidth - rest.size() : 0;
    const std::string label = converter_label(site.label, site.element, room);
    if (label.size() > room)
      throw Refusal("site " + std::to_string(i + 1) + " '" + site.label +
                    "': its row does not fit in the converter's 80 columns");
    out += label;
    out += rest;
    out += '\n';
  }
  out += "\n";
}

}  // namespace

std::string plain_text(const PlainStructure& structure) {
  std::string out;
  write_header(structure, out);
  write_operations(structure, out);
  write_sites(structure, out);
  return out;
}

}  // namespace lf::normalize
