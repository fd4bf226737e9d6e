#include "check/comparison.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "check/evidence_text.hpp"
#include "check/layout_evidence.hpp"
#include "records/free_format.hpp"

namespace lf::check {
namespace {

constexpr double kPartialOccupancy = 0.8999999761581421;  // as the conversion compares
constexpr double kSameCoordinate = 1e-6;
constexpr double kSameCellParameter = 1e-6;  // relative

class Comparison {
 public:
  Comparison(const ConverterSide& converter, const FullReading& full,
             std::vector<ExpandedAtom>& expansion, FileCheck& result)
      : s_(converter.record),
        outcome_(converter.outcome),
        bytes_(converter.bytes),
        full_(full),
        expansion_(expansion),
        result_(result) {}

  void run() {
    result_.differences.clear();
    const bool converted = outcome_.ending == Ending::kComplete;
    const bool read_in_full = full_.unreadable.empty();
    if (!converted) compare_ending(read_in_full);
    if (!read_in_full) add(Category::kUnreadable, 0, ending_text(), "unreadable", full_.unreadable);
    if (converted && read_in_full) compare_structures();
    result_.verdict = result_.differences.empty() ? Verdict::kAgrees : Verdict::kDiffers;
    if (!read_in_full && !converted && outcome_.ending != Ending::kNoStructure)
      result_.verdict = Verdict::kUnreadable;
  }

 private:
  void add(Category category, int number, std::string converter, std::string full,
           std::string evidence) {
    result_.differences.push_back(
        {category, number, std::move(converter), std::move(full), std::move(evidence)});
  }

  std::string ending_text() const {
    if (outcome_.ending == Ending::kComplete) return "$end";
    if (outcome_.ending == Ending::kNoStructure) return "no _cell_length_a found";
    std::string text = outcome_.standard_error;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  bool stopped_for_want_of_operations() const {
    return outcome_.standard_error == "STOP symmetry op xyz\n" ||
           outcome_.standard_error == "STOP no ABC\n";
  }

  // The conversion ended before its cell atoms.
  void compare_ending(bool read_in_full) {
    if (outcome_.ending == Ending::kNoStructure && read_in_full && full_.has_cell) {
      std::string evidence =
          "the converter read no cell before the operation list and none after it";
      std::string tag = tag_hiding_cell(bytes_);
      if (!tag.empty())
        evidence += " (the _cell_length_a line follows " + tag + " and is read as a title)";
      add(Category::kCell, 0, "no cell", "a = " + full_.cell_text[0], evidence);
      return;
    }
    // Neither reading builds a structure from the file's own operations: nothing to compare.
    if (read_in_full && stopped_for_want_of_operations() && !full_.operations &&
        full_.unreadable_operation.empty())
      return;
    const std::string full =
        read_in_full ? plural(static_cast<int>(full_.sites.size()), "site", "sites") : "unreadable";
    std::string evidence =
        "the conversion ends with " + quoted(ending_text()) + " before its cell atoms";
    if (read_in_full && full_.operations) {
      // An operation list the line reader took apart often explains the ending.
      const int listed = static_cast<int>(full_.operations->size());
      const std::string shape = operation_list_shape(bytes_, s_.nops, listed);
      if (!shape.empty())
        evidence += "; " + plural(s_.nops, "operation", "operations") + " read, the file lists " +
                    std::to_string(listed) + " (" + shape + ")";
    }
    add(Category::kUnreadable, 0, ending_text(), full, evidence);
  }

  void compare_structures() {
    compare_cell();
    const bool operations_compared = compare_operations();
    compare_sites();
    compare_elements();
    compare_occupancy();
    if (operations_compared) compare_atoms();
  }

  // --- cell ---------------------------------------------------------------------------------

  void compare_cell() {
    static constexpr const char* kNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
    const bool lengths_only = s_.lengths_found && !s_.angles_found;
    const double ours[6] = {s_.cell_a * kBohr,
                            s_.cell_b * kBohr,
                            s_.cell_c * kBohr,
                            lengths_only ? 90.0 : s_.alpha / kDegToRad,
                            lengths_only ? 90.0 : s_.beta / kDegToRad,
                            lengths_only ? 90.0 : s_.gamma / kDegToRad};
    for (std::size_t i = 0; i < 6; ++i) {
      const double theirs = full_.cell[i];
      if (std::fabs(ours[i] - theirs) <= kSameCellParameter * std::max(1.0, std::fabs(theirs)))
        continue;
      const bool angle = i >= 3;
      std::string evidence = std::string("cell ") + kNames[i] +
                             (angle && lengths_only ? " taken as " : " read as ") +
                             number_text(ours[i]) + (angle ? " degrees" : " angstrom");
      if (angle && lengths_only) evidence += " (no angle lines before the operation list)";
      evidence += full_.cell_text[i].empty() ? ", the file gives none"
                                             : ", the file gives " + quoted(full_.cell_text[i]);
      add(Category::kCell, 0, number_text(ours[i]), full_.cell_text[i], evidence);
    }
  }

  // --- operations ---------------------------------------------------------------------------

  static bool same_operation(const SymmetryOp& ours, const FullOperation& theirs) {
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c)
        if (ours.m[r][c] * 24.0 != theirs.rotation[r][c]) return false;
      const double d = ours.m[r][3] - theirs.translation[r] / 24.0;
      if (std::fabs(d - std::round(d)) > 1e-9) return false;
    }
    return true;
  }

  // False when the file's operations are not known, so no cell atoms can be built from them.
  bool compare_operations() {
    if (!full_.unreadable_operation.empty()) {
      add(Category::kUnreadable, full_.unreadable_operation_number,
          plural(s_.nops, "operation", "operations"), full_.unreadable_operation,
          "the full reader cannot read operation " +
              std::to_string(full_.unreadable_operation_number) + " " +
              quoted(full_.unreadable_operation));
      return false;
    }
    if (!full_.operations) {
      add(Category::kOperations, 0, std::to_string(s_.nops), "0",
          plural(s_.nops, "operation", "operations") + " read, the file's block lists none");
      return false;
    }
    const auto& theirs = *full_.operations;
    const int listed = static_cast<int>(theirs.size());
    if (s_.nops != listed) {
      std::string evidence = plural(s_.nops, "operation", "operations") + " read, the file lists " +
                             std::to_string(listed);
      const std::string shape = operation_list_shape(bytes_, s_.nops, listed);
      if (!shape.empty()) evidence += " (" + shape + ")";
      add(Category::kOperations, 0, std::to_string(s_.nops), std::to_string(listed), evidence);
      return true;
    }
    for (int i = 0; i < listed; ++i) {
      const SymmetryOp& ours = s_.ops[static_cast<std::size_t>(i)];
      const FullOperation& op = theirs[static_cast<std::size_t>(i)];
      if (same_operation(ours, op)) continue;
      add(Category::kOperations, i + 1, operation_text(ours), op.text,
          "operation " + std::to_string(i + 1) + " read as " + quoted(operation_text(ours)) +
              ", the file's is " + quoted(op.text));
    }
    return true;
  }

  // --- sites --------------------------------------------------------------------------------

  int common_sites() const { return std::min(s_.nsites, static_cast<int>(full_.sites.size())); }

  const FullSite& full_site(int i) const { return full_.sites[static_cast<std::size_t>(i)]; }

  void compare_sites() {
    const int ours = s_.nsites;
    const int rows = static_cast<int>(full_.sites.size());
    if (ours < rows) {
      std::string evidence =
          "the table ended after row " + std::to_string(ours) + " of " + std::to_string(rows);
      if (outcome_.warnings.unreadable_row > 0) {
        std::string why = unreadable_coordinate(s_.unreadable_row_line.view(), s_.kdum);
        if (why.empty()) why = "its coordinates cannot be read";
        evidence += " (row " + std::to_string(ours + 1) + ": " + why + ")";
      } else {
        evidence += " (row " + std::to_string(ours + 1) + " " + quoted(full_site(ours).label) +
                    " is not read)";
      }
      add(Category::kSites, ours + 1, std::to_string(ours), std::to_string(rows), evidence);
    } else if (ours > rows) {
      add(Category::kSites, 0, std::to_string(ours), std::to_string(rows),
          plural(ours, "row", "rows") + " read, the file's table has " + std::to_string(rows));
    }
    for (int i = 0; i < common_sites(); ++i) compare_site_position(i);
  }

  void compare_site_position(int i) {
    const auto& ours = s_.coor[static_cast<std::size_t>(i)];
    const FullSite& site = full_site(i);
    bool same = true;
    for (std::size_t r = 0; r < 3; ++r)
      same = same && std::fabs(ours[r] - snapped_to_thirds(site.xyz[r])) <= kSameCoordinate;
    if (same) return;
    const std::string converter = number_text(ours[0], "%.5f") + " " +
                                  number_text(ours[1], "%.5f") + " " + number_text(ours[2], "%.5f");
    const std::string full = site.xyz_text[0] + " " + site.xyz_text[1] + " " + site.xyz_text[2];
    add(Category::kSites, i + 1, converter, full,
        "site " + std::to_string(i + 1) + " " + quoted(site.label) + " read at (" + converter +
            "), the file gives (" + full + ")");
  }

  void compare_elements() {
    for (int i = 0; i < common_sites(); ++i) {
      const std::string_view symbol = s_.site_symbol[static_cast<std::size_t>(i)].view();
      const FullSite& site = full_site(i);
      if (trimmed(symbol) == site.element) continue;
      std::string evidence =
          "site " + std::to_string(i + 1) + " " + quoted(site.label) + " read as " + quoted(symbol);
      evidence += site.type_symbol.empty()
                      ? ", the full reader takes " + quoted(site.element) + " from the label"
                      : ", the file's type symbol is " + quoted(site.type_symbol);
      add(Category::kElement, i + 1, std::string(symbol), site.element, evidence);
    }
  }

  // --- occupancy ----------------------------------------------------------------------------

  // The tag of the item the conversion reads as the occupancy: the second after z.
  std::string tag_read_as_occupancy() const {
    const std::size_t at = static_cast<std::size_t>(std::max(0, s_.kdum)) + 4;
    return at < full_.site_tags.size() ? full_.site_tags[at] : std::string();
  }

  // The first site whose occupancy text reads as a number below the limit; -1 when none.
  int first_partial_site_read() const {
    for (int i = 0; i < s_.nsites; ++i) {
      RowItemText text = s_.site_occupancy_text[static_cast<std::size_t>(i)];
      double value = 1.0;
      ReadTarget target(value);
      if (free_format_read(text.view(), {&target, 1}).status == kReadOk &&
          value < kPartialOccupancy)
        return i;
    }
    return -1;
  }

  int first_partial_site_in_file() const {
    for (std::size_t i = 0; i < full_.sites.size(); ++i)
      if (full_.sites[i].occupancy < kPartialOccupancy) return static_cast<int>(i);
    return -1;
  }

  std::string occupancy_text_read(int i) const {
    return i < s_.nsites ? trimmed(s_.site_occupancy_text[static_cast<std::size_t>(i)].view())
                         : std::string();
  }

  void compare_occupancy() {
    const int in_file = first_partial_site_in_file();
    const bool partial_in_file = in_file >= 0;
    if (s_.partial_occupancy == partial_in_file) return;
    const std::string tag = tag_read_as_occupancy();
    const std::string item = tag.empty() ? "past the table's last column" : quoted(tag);
    if (s_.partial_occupancy) {
      const int site = first_partial_site_read();
      const std::string text = site >= 0 ? occupancy_text_read(site) : std::string();
      bool all_one = !full_.sites.empty();
      bool any_given = false;
      for (const FullSite& s : full_.sites) {
        all_one = all_one && s.occupancy == 1.0;
        any_given = any_given || !s.occupancy_text.empty();
      }
      std::string evidence = "the item read as occupancy is " + item;
      if (site >= 0) evidence += " (site " + std::to_string(site + 1) + ": " + quoted(text) + ")";
      evidence += !any_given ? ", and the file gives no occupancies"
                  : all_one  ? ", and the file's occupancies are all 1.0"
                             : ", and none of the file's occupancies is below 0.9";
      const std::string full = site >= 0 && site < static_cast<int>(full_.sites.size())
                                   ? full_site(site).occupancy_text
                                   : std::string();
      add(Category::kOccupancy, site + 1, text, full, evidence);
      return;
    }
    const FullSite& site = full_site(in_file);
    std::string evidence = "a partial occupancy the converter did not see: site " +
                           std::to_string(in_file + 1) + " " + quoted(site.label) + " has " +
                           quoted(site.occupancy_text) + " as its occupancy";
    if (in_file < s_.nsites && tag.empty())
      evidence += ", the item read as occupancy is past the table's last column";
    else if (in_file < s_.nsites)
      evidence +=
          ", the item read there is " + item + " (" + quoted(occupancy_text_read(in_file)) + ")";
    else
      evidence += ", a row the converter did not read";
    add(Category::kOccupancy, in_file + 1, occupancy_text_read(in_file), site.occupancy_text,
        evidence);
  }

  // --- cell atoms ---------------------------------------------------------------------------

  static bool same_place(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (std::size_t r = 0; r < 3; ++r) {
      const double d = a[r] - b[r];
      if (!(std::fabs(d - nearest_integer(d)) <= kSameCoordinate)) return false;
    }
    return true;
  }

  void compare_atoms() {
    const bool whole = expand_cell(full_.sites, *full_.operations, kMaxAtoms, expansion_);
    const int theirs = static_cast<int>(expansion_.size());
    if (!whole || s_.natoms != theirs) {
      const std::string count =
          whole ? std::to_string(theirs) : "more than " + std::to_string(theirs);
      add(Category::kAtoms, 0, std::to_string(s_.natoms), count,
          "the cell has " + plural(s_.natoms, "atom", "atoms") +
              ", the full reading with the same duplicate rule gives " + count);
      return;
    }
    int elsewhere = 0, first = -1;
    for (int k = 0; k < theirs; ++k) {
      if (same_place(s_.frac[static_cast<std::size_t>(k)],
                     expansion_[static_cast<std::size_t>(k)].frac))
        continue;
      ++elsewhere;
      if (first < 0) first = k;
    }
    if (elsewhere == 0) return;
    const auto& ours = s_.frac[static_cast<std::size_t>(first)];
    const auto& other = expansion_[static_cast<std::size_t>(first)].frac;
    auto position = [](const std::array<double, 3>& p) {
      return number_text(p[0], "%.5f") + " " + number_text(p[1], "%.5f") + " " +
             number_text(p[2], "%.5f");
    };
    add(Category::kAtoms, first + 1, position(ours), position(other),
        std::to_string(elsewhere) + " of " + plural(theirs, "atom", "atoms") +
            " stand elsewhere in the full reading; atom " + std::to_string(first + 1) + " at (" +
            position(ours) + "), the full reading gives (" + position(other) + ")");
  }

  const ConversionState& s_;
  const RunOutcome& outcome_;
  std::string_view bytes_;
  const FullReading& full_;
  std::vector<ExpandedAtom>& expansion_;
  FileCheck& result_;
};

}  // namespace

void compare_readings(const ConverterSide& converter, const FullReading& full,
                      std::vector<ExpandedAtom>& expansion, FileCheck& result) {
  Comparison(converter, full, expansion, result).run();
}

}  // namespace lf::check
