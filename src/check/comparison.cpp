/*
 * Compares one conversion's record with the full reading of the same file and writes each
 * disagreement as a category, a number, both values and a sentence of evidence. The flow depends
 * on two facts, whether the conversion completed and whether the full reading succeeded: a
 * detailed comparison of the structures needs both, while a failure on either side is reported as
 * a difference of its own. The structure checks go from cell to operations, sites, elements and
 * occupancies, and end with the cell atoms, which are built from the file's own operation list and
 * so need one that could be read. The full reading's cell atoms are built in room memory that the
 * caller keeps between files, and the texts about unplaced sites read whatever was built there
 * last.
 */
#include "check/comparison.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "check/close_atoms.hpp"
#include "check/evidence_text.hpp"
#include "check/layout_evidence.hpp"
#include "core/basics/table_index.hpp"
#include "core/run/nearest_integer.hpp"
#include "core/sites/site_rules.hpp"
#include "core/text_in/free_format.hpp"

namespace lf::check {
namespace {

// An absolute tolerance in fractions of a cell edge, used both for the sites as read and for the
// cell atoms built from them.
constexpr double kSameCoordinate = 1e-6;
constexpr double kSameCellParameter = 1e-6;  // relative

// Equal within `tolerance`; a value that is not a number on both sides is the same value.
bool same_value(double a, double b, double tolerance) {
  // Without this test two missing coordinates would count as a difference, because NaN never
  // compares equal to anything.
  if (std::isnan(a) && std::isnan(b)) return true;
  // NaN on one side only makes this comparison false, so a number against a missing value is a
  // difference.
  return std::fabs(a - b) <= tolerance;
}

// Holds references and a view, no copies, so the record, outcome, bytes, reading, room and result
// must all outlive the object. The checks pass their findings to add(), and run() alone sets the
// verdict.
class Comparison {
 public:
  Comparison(const ConverterSide& converter, const FullReading& full, ComparisonRoom& room,
             FileCheck& result)
      : record_(converter.record),
        outcome_(converter.outcome),
        bytes_(converter.bytes),
        full_(full),
        cell_(room.full_cell),
        room_(room),
        result_(result) {}

  // The order of the calls is the order of the differences in the result. The structures are
  // compared only when both sides have one; the close-atom check needs nothing but the
  // conversion's record, so it runs even when the full reading failed.
  void run() {
    // The result may still hold the findings of an earlier file, and the verdict below depends on
    // this list being empty at the start.
    result_.differences.clear();
    const bool converted = outcome_.ending == Ending::kComplete;
    const bool read_in_full = full_.unreadable.empty();
    if (!read_in_full) add(Category::kUnreadable, 0, ending_text(), "unreadable", full_.unreadable);
    if (!converted) report_ending(read_in_full);
    if (read_in_full) compare_blocks(converted);
    if (converted && read_in_full && full_.no_sites) report_structure_not_in_file();
    if (converted && read_in_full && !full_.no_sites) compare_structures();
    if (converted) report_close_atoms();
    // When just one side failed, its failure has already been added as a difference, so the
    // verdict is kDiffers. Only when both failed does the next line replace it with kUnreadable;
    // the differences stay in the list then too.
    result_.verdict = result_.differences.empty() ? Verdict::kAgrees : Verdict::kDiffers;
    if (!read_in_full && !converted) result_.verdict = Verdict::kUnreadable;
  }

 private:
  void add(Category category, int number, std::string converter, std::string full,
           std::string evidence) {
    result_.differences.push_back(
        {category, number, std::move(converter), std::move(full), std::move(evidence)});
  }

  // How the conversion ended, as the user saw it.
  std::string ending_text() const {
    switch (outcome_.ending) {
      case Ending::kComplete:
        return "$end";
      case Ending::kNoStructure:
        return "no _cell_length_a found";
      case Ending::kStopped:
        return "STOP " + std::string(stop_text(outcome_.stop));
      case Ending::kFailed:
        break;
    }
    // Only a failed conversion gets here. Its error text loses its trailing newlines so that it
    // fits inside a quoted phrase; a text made of newlines alone becomes empty.
    std::string text = outcome_.standard_error;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  std::string ending_phrase() const {
    switch (outcome_.ending) {
      case Ending::kStopped:
        return "the converter stops with " + quoted(ending_text());
      case Ending::kFailed:
        return "the converter fails with " + quoted(ending_text());
      default:
        return "the converter ends with " + quoted(ending_text());
    }
  }

  // The operations the file's structure is built with: its own list, or else those of the
  // space group it names.
  const std::vector<FullOperation>* file_operations() const {
    // The file's own list wins over the named group. The pointer leads into the full reading and
    // is null when there is neither, which callers must test.
    if (full_.operations) return &*full_.operations;
    if (full_.named_group_operations) return &*full_.named_group_operations;
    return nullptr;
  }

  // What the full reading holds, in a few words: "the file holds 6 atoms in P4_2/mnm".
  std::string what_the_file_holds() {
    if (full_.no_sites) return "the full reading finds no _atom_site_fract_x table either";
    const int sites = static_cast<int>(full_.sites.size());
    const std::string group = full_.space_group.empty() ? "" : " in " + full_.space_group;
    // This must be tested before the operation list: reading stops at the first bad operation and
    // leaves the list unset, so the text would otherwise claim that the file has no list.
    if (!full_.unreadable_operation.empty())
      return "the file holds " + plural(sites, "site", "sites") +
             "; the full reader cannot read its operation " + quoted(full_.unreadable_operation);
    const std::vector<FullOperation>* operations = file_operations();
    if (operations == nullptr)
      return "the file holds " + plural(sites, "site", "sites") + group + " and no operation list" +
             (full_.space_group.empty() ? ""
                                        : " (a space-group name the full reader does not know)");
    // Overwrites the shared cell atoms, which unplaced_text() reads below, so the expansion has to
    // come first. When it returns false the cell is not complete and the atom count is only a
    // lower bound, hence "more than".
    const bool whole = expand_cell(full_.sites, *operations, cell_);
    const int atoms = cell_.natoms;
    std::string text = "the file holds " + (whole ? plural(atoms, "atom", "atoms")
                                                  : "more than " + plural(atoms, "atom", "atoms"));
    text += group + unplaced_text();
    if (!full_.operations) text += " (from the space-group name; the file lists no operations)";
    return text;
  }

  // The conversion ended before its cell atoms: it failed, stopped or found no cell.
  void report_ending(bool read_in_full) {
    const Category category =
        outcome_.ending == Ending::kFailed ? Category::kFailed : Category::kNoStructure;
    // The evidence grows in three steps: how the conversion ended, what the file holds if it could
    // be read in full, and the reason if one can be told from the lines.
    std::string evidence = ending_phrase();
    std::string full = "unreadable";
    if (read_in_full) {
      evidence += "; " + what_the_file_holds();
      full = full_.no_sites ? "no structure"
                            : plural(static_cast<int>(full_.sites.size()), "site", "sites");
    }
    evidence += why_it_ended(read_in_full);
    add(category, 0, ending_text(), full, evidence);
  }

  // What in the file's lines explains the ending, where the check can tell.
  std::string why_it_ended(bool read_in_full) const {
    // For this stop the only explanation looked for is a tag that hides the cell line; the
    // operation list is not consulted, even when no such tag is found.
    if (outcome_.stop == StopReason::kNoCellFound) {
      const std::string tag = tag_hiding_cell(bytes_);
      if (!tag.empty())
        return " (the _cell_length_a line follows " + tag + " and is read as a title)";
      return "";
    }
    // The number of operations the conversion read can only be set against a list that the full
    // reader read to its end.
    if (!read_in_full || !full_.operations) return "";
    // An operation list the line reader took apart often explains the ending.
    const int listed = static_cast<int>(full_.operations->size());
    // An empty shape means that the two counts suggest no explanation, and nothing is added to the
    // evidence.
    const std::string shape = operation_list_shape(bytes_, record_.nops, listed);
    if (shape.empty()) return "";
    return "; " + plural(record_.nops, "operation", "operations") + " read, the file lists " +
           std::to_string(listed) + " (" + shape + ")";
  }

  // One difference covers the whole file, however many blocks hold a structure. After a failed or
  // stopped conversion no block name is given, since none was converted.
  void compare_blocks(bool converted) {
    const int blocks = full_.blocks_with_sites;
    if (blocks < 2) return;
    const std::string converted_text =
        converted ? "only " + quoted_name(full_.block_name) + " was converted"
                  : "none was converted";
    add(Category::kBlocks, 0, converted ? full_.block_name : "", std::to_string(blocks),
        std::to_string(blocks) + " data blocks hold a structure; " + converted_text);
  }

  static std::string quoted_name(const std::string& name) { return "'" + name + "'"; }

  // Covers a conversion that built atoms although the full reading finds no site table. There is
  // nothing to compare item by item then, so this replaces the structure checks.
  void report_structure_not_in_file() {
    add(Category::kSites, 0, std::to_string(record_.nsites), "0",
        "the conversion built " + plural(record_.natoms, "atom", "atoms") + " from " +
            plural(record_.nsites, "row", "rows") +
            "; the full reading finds no _atom_site_fract_x table");
  }

  // --- atoms on top of each other ------------------------------------------------------------

  void report_close_atoms() {
    // The arrays are viewed only up to the number of atoms built; entries past it do not belong to
    // this structure.
    const std::size_t count = at(record_.natoms);
    const CloseAtoms close = close_atoms(
        {record_.cell_vectors, {record_.cart.data(), count}, {record_.atom_symbol.data(), count}},
        record_.nearest_measured
            ? std::optional<std::span<const double>>({record_.hd.data(), count})
            : std::nullopt,
        kCloseAtomsBohr, room_.close);
    // Without a partner there is no pair to name, and the evidence below needs both indices. These
    // count from 0, while the numbers in the report count from 1.
    if (close.count == 0 || close.partner < 0) return;
    auto atom = [this](int k) {
      return "atom " + std::to_string(k + 1) + " " +
             quoted(trimmed(record_.atom_symbol[at(k)].view()));
    };
    const std::string apart = number_text(close.distance, "%.3f");
    add(Category::kCloseAtoms, close.first + 1, apart, "",
        plural(close.count, "atom stands", "atoms stand") + " closer than " +
            number_text(kCloseAtomsBohr) + " bohr to another atom; " + atom(close.first) + " and " +
            atom(close.partner) + " are " + apart + " bohr apart");
  }

  // The result of the operations check is kept because compare_atoms() dereferences the file's
  // operation list. The checks in between do not need that list and run in either case.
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
    // If lengths were found but no angles, the record's angles are not used and 90 degrees stands
    // in for each, which the evidence words as "taken as" instead of "read as".
    const bool lengths_only = record_.lengths_found && !record_.angles_found;
    // The record holds lengths in bohr and angles in radians; both are turned into the file's
    // units, angstrom and degrees, before they are compared.
    const double ours[6] = {record_.cell_a * kBohr,
                            record_.cell_b * kBohr,
                            record_.cell_c * kBohr,
                            lengths_only ? 90.0 : record_.alpha / kDegToRad,
                            lengths_only ? 90.0 : record_.beta / kDegToRad,
                            lengths_only ? 90.0 : record_.gamma / kDegToRad};
    for (std::size_t i = 0; i < 6; ++i) {
      const double theirs = full_.cell[i];
      // The tolerance is relative but never below that for 1: a length of 10 may be off by 1e-5, a
      // length of 0.5 by 1e-6. A parameter the file lacks is NaN, fails this test and is therefore
      // reported.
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
    // The full reading stores rotations and translations as whole numbers of 24ths. An entry of -1
    // becomes -24 and must match exactly.
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c)
        if (ours.m[r][c] * 24.0 != theirs.rotation[r][c]) return false;
      // Translations may differ by whole cells, as both then give the same atoms in the crystal.
      // For example, -0.25 against 18/24 gives a difference of -1, whose distance to the nearest
      // integer is 0, so the operations are the same.
      const double d = ours.m[r][3] - theirs.translation[r] / 24.0;
      if (std::fabs(d - nearest_integer(d)) > 1e-9) return false;
    }
    return true;
  }

  // False when the file's operations are not known, so no cell atoms can be built from them.
  bool compare_operations() {
    // Comes before the test for a missing list, because an unreadable operation leaves the list
    // unset as well and would be reported as "lists none".
    if (!full_.unreadable_operation.empty()) {
      add(Category::kUnreadable, full_.unreadable_operation_number,
          plural(record_.nops, "operation", "operations"), full_.unreadable_operation,
          "the full reader cannot read operation " +
              std::to_string(full_.unreadable_operation_number) + " " +
              quoted(full_.unreadable_operation));
      return false;
    }
    // A space-group name is not enough here: the operations derived from it serve only the
    // description of a conversion that ended early. Without a list in the file, the cell atoms are
    // not compared.
    if (!full_.operations) {
      add(Category::kOperations, 0, std::to_string(record_.nops), "0",
          plural(record_.nops, "operation", "operations") + " read, the file's block lists none");
      return false;
    }
    const auto& theirs = *full_.operations;
    const int listed = static_cast<int>(theirs.size());
    // With different counts the operations cannot be paired, so one difference is reported for the
    // list as a whole. True is still returned, because the file's list is known and the cell atoms
    // can be built.
    if (record_.nops != listed) {
      std::string evidence = plural(record_.nops, "operation", "operations") +
                             " read, the file lists " + std::to_string(listed);
      const std::string shape = operation_list_shape(bytes_, record_.nops, listed);
      if (!shape.empty()) evidence += " (" + shape + ")";
      add(Category::kOperations, 0, std::to_string(record_.nops), std::to_string(listed), evidence);
      return true;
    }
    // Operations are paired by their place in the list, so the same set in another order is
    // reported at each place where the two differ.
    for (int i = 0; i < listed; ++i) {
      const SymmetryOp& ours = record_.ops[at(i)];
      const FullOperation& op = theirs[at(i)];
      if (same_operation(ours, op)) continue;
      add(Category::kOperations, i + 1, operation_text(ours), op.text,
          "operation " + std::to_string(i + 1) + " read as " + quoted(operation_text(ours)) +
              ", the file's is " + quoted(op.text));
    }
    return true;
  }

  // --- sites --------------------------------------------------------------------------------

  int common_sites() const {
    // Both sides have a row below this index, which makes it the bound for the checks that pair
    // sites by row.
    return std::min(record_.nsites, static_cast<int>(full_.sites.size()));
  }

  // Takes an index from 0 that must be below the number of sites in the file, which can be more or
  // fewer than the conversion kept.
  const FullSite& full_site(int i) const { return full_.sites[at(i)]; }

  std::string last_site_tag() const {
    return full_.site_tags.empty() ? std::string() : full_.site_tags.back();
  }

  // A difference in row count is reported once, then the rows both sides have are compared pair by
  // pair. If the conversion kept 5 rows of 8, index 5 is the first one missing and is reported as
  // row 6.
  void compare_sites() {
    const int ours = record_.nsites;
    const int rows = static_cast<int>(full_.sites.size());
    if (ours < rows) {
      std::string evidence =
          "the table ended after row " + std::to_string(ours) + " of " + std::to_string(rows);
      // The conversion's warning tells a row that could not be read from one that was left out for
      // another reason; only the first gets an explanation drawn from the row's line.
      if (outcome_.warnings.unreadable_row > 0) {
        std::string why = unreadable_coordinate(
            row_line(bytes_, last_site_tag(), full_site(ours).label), record_.kdum);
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
    for (int i = 0; i < common_sites(); ++i) {
      compare_site_position(i);
      compare_site_is_atom(i);
    }
  }

  // The file's coordinates pass through snapped_to_thirds before the comparison, while the
  // evidence quotes them as the file writes them. Whole cells are not removed here, unlike for
  // cell atoms: 1.0 against 0.0 is a difference.
  void compare_site_position(int i) {
    const auto& ours = record_.coor[at(i)];
    const FullSite& site = full_site(i);
    bool same = true;
    for (std::size_t r = 0; r < 3; ++r)
      same = same && same_value(ours[r], snapped_to_thirds(site.xyz[r]), kSameCoordinate);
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
      const std::string_view symbol = record_.site_symbol[at(i)].view();
      const FullSite& site = full_site(i);
      // The converter's symbol is compared without its padding, but upper and lower case count:
      // "FE" is not "Fe".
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
    // With kdum at 2, x, y and z are items 2, 3 and 4 counted from 0, and the item read as
    // occupancy is number 6. A negative kdum is raised to 0, as it would become a huge index when
    // made unsigned. The local name hides the function at() in this scope.
    const std::size_t at = static_cast<std::size_t>(std::max(0, record_.kdum)) + 4;
    return at < full_.site_tags.size() ? full_.site_tags[at] : std::string();
  }

  // The first site the conversion counted with an occupancy below the limit; -1 when none.
  int first_partial_site_read() const {
    for (int i = 0; i < record_.nsites; ++i)
      if (is_partial_occupancy(record_.site_occupancy[at(i)])) return i;
    return -1;
  }

  // Looks through all the file's sites, including rows the conversion did not keep, so the index
  // may lie past the conversion's last site.
  int first_partial_site_in_file() const {
    for (std::size_t i = 0; i < full_.sites.size(); ++i)
      if (is_partial_occupancy(full_.sites[i].occupancy)) return static_cast<int>(i);
    return -1;
  }

  // The item of row `i` in the column the conversion reads as the occupancy, as the file
  // writes it; empty past the table's last column or for a row the conversion did not keep.
  std::string occupancy_text_read(int i) const {
    const std::size_t column = static_cast<std::size_t>(std::max(0, record_.kdum)) + 4;
    if (i >= record_.nsites || i >= static_cast<int>(full_.sites.size())) return {};
    const std::size_t width = full_.site_tags.size();
    const auto row = static_cast<std::size_t>(i);
    // The loop's values lie row after row in one flat list. In a table of 8 columns, column 6 of
    // row 2 is value 2 * 8 + 6 = 22, both counted from 0. The tests keep the column within its row
    // and the row within the list.
    if (full_.site_values == nullptr || column >= width ||
        (row + 1) * width > full_.site_values->size())
      return {};
    return (*full_.site_values)[row * width + column];
  }

  // Only the two yes-or-no answers are compared, whether any site is partial, so at most one
  // difference is added per file. If both sides see a partial site, nothing is reported, even when
  // the sites or their values differ.
  void compare_occupancy() {
    const int in_file = first_partial_site_in_file();
    const bool partial_in_file = in_file >= 0;
    if (record_.partial_occupancy == partial_in_file) return;
    const std::string tag = tag_read_as_occupancy();
    const std::string item = tag.empty() ? "past the table's last column" : quoted(tag);
    if (record_.partial_occupancy) {
      // Can be -1 when no site kept by the conversion is partial; the difference then carries
      // number 0 and empty values.
      const int site = first_partial_site_read();
      const std::string text = site >= 0 ? occupancy_text_read(site) : std::string();
      bool all_one = !full_.sites.empty();
      bool any_given = false;
      for (const FullSite& s : full_.sites) {
        // A site without an occupancy was given 1.0 by the full reading, so it counts as full
        // here. That is why the file's texts are tracked separately, to tell "none given" from
        // "all 1.0".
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
    // The index is not negative here: the two answers differ and the converter's is no, so the
    // file's must be yes.
    const FullSite& site = full_site(in_file);
    std::string evidence = "a partial occupancy the converter did not see: site " +
                           std::to_string(in_file + 1) + " " + quoted(site.label) + " has " +
                           quoted(site.occupancy_text) + " as its occupancy";
    // Three cases: the row was kept but the table has no such column, the row was kept and another
    // item stood there, or the row itself was not kept.
    if (in_file < record_.nsites && tag.empty())
      evidence += ", the item read as occupancy is past the table's last column";
    else if (in_file < record_.nsites)
      evidence +=
          ", the item read there is " + item + " (" + quoted(occupancy_text_read(in_file)) + ")";
    else
      evidence += ", a row the converter did not read";
    add(Category::kOccupancy, in_file + 1, occupancy_text_read(in_file), site.occupancy_text,
        evidence);
  }

  // --- cell atoms ---------------------------------------------------------------------------

  static bool same_place(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    // Positions are the same when they differ by whole cells on each axis: 0.9999999 and 0.0 are
    // 1e-7 apart after the nearest integer, 1, is taken off.
    for (std::size_t r = 0; r < 3; ++r) {
      if (std::isnan(a[r]) && std::isnan(b[r])) continue;
      const double d = a[r] - b[r];
      // Written as a negated "<=" so that NaN on one side only counts as a different place; the
      // reverse test with ">" would let it pass.
      if (!(std::fabs(d - nearest_integer(d)) <= kSameCoordinate)) return false;
    }
    return true;
  }

  // Why the full reading's cell leaves sites out, when it does: " (site 2 `H1` is not placed:
  // its y is `?`)".
  std::string unplaced_text() const {
    // Describes the latest expansion held in the shared cell, so expand_cell() must have run for
    // this file first.
    if (cell_.unplaced == 0) return "";
    const FullSite& site = full_.sites[cell_.first_unplaced];
    static constexpr const char* kNames[3] = {"x", "y", "z"};
    // Finds the first coordinate that is not a finite number. For (0.1, ?, 0.3) it stops at y;
    // when x and y are both finite it names z without testing it.
    std::size_t r = 0;
    while (r < 2 && std::isfinite(site.xyz[r])) ++r;
    std::string text = " (site " + std::to_string(cell_.first_unplaced + 1) + " " +
                       quoted(site.label) + " is not placed: its " + kNames[r] + " is " +
                       quoted(site.xyz_text[r]);
    if (cell_.unplaced > 1) text += "; " + std::to_string(cell_.unplaced - 1) + " more";
    return text + ")";
  }

  // A site the conversion writes as an atom that the file says is none.
  void compare_site_is_atom(int i) {
    const FullSite& site = full_site(i);
    // A dummy site is reported as such even if its occupancy is 0 too, so a site gives at most one
    // difference here.
    const char* why = site.dummy              ? "is a dummy site (calc flag dum)"
                      : site.occupancy == 0.0 ? "has occupancy 0"
                                              : nullptr;
    if (why == nullptr) return;
    add(Category::kSites, i + 1, "atom", "no atom",
        "site " + std::to_string(i + 1) + " " + quoted(site.label) + " " + why +
            ", and the conversion writes it as an atom");
  }

  // Requires the file's own operation list, which run order ensures: compare_structures() calls
  // this only after compare_operations() returned true.
  void compare_atoms() {
    const bool whole = expand_cell(full_.sites, *full_.operations, cell_);
    const int theirs = cell_.natoms;
    // An incomplete expansion is reported even if the counts happen to be equal, since its count
    // is only a lower bound. Returning here also keeps the loop below to cells of equal size.
    if (!whole || record_.natoms != theirs) {
      const std::string count =
          whole ? std::to_string(theirs) : "more than " + std::to_string(theirs);
      add(Category::kAtoms, 0, std::to_string(record_.natoms), count,
          "the cell has " + plural(record_.natoms, "atom", "atoms") +
              ", the full reading with the same duplicate rule gives " + count + unplaced_text());
      return;
    }
    // Atoms are compared by index, not searched for, so both cells must be filled in the same
    // order. All displaced atoms share one difference, which gives their number and shows the
    // first.
    int elsewhere = 0, first = -1;
    for (int k = 0; k < theirs; ++k) {
      if (same_place(record_.frac[at(k)], cell_.frac[at(k)])) continue;
      ++elsewhere;
      if (first < 0) first = k;
    }
    if (elsewhere == 0) return;
    const auto& ours = record_.frac[at(first)];
    const auto& other = cell_.frac[at(first)];
    auto position = [](const std::array<double, 3>& p) {
      return number_text(p[0], "%.5f") + " " + number_text(p[1], "%.5f") + " " +
             number_text(p[2], "%.5f");
    };
    add(Category::kAtoms, first + 1, position(ours), position(other),
        std::to_string(elsewhere) + " of " + plural(theirs, "atom", "atoms") +
            " stand elsewhere in the full reading; atom " + std::to_string(first + 1) + " at (" +
            position(ours) + "), the full reading gives (" + position(other) + ")");
  }

  const RunRecord& record_;
  const RunOutcome& outcome_;
  std::string_view bytes_;
  const FullReading& full_;
  // Refers to the same object as room_.full_cell. It is rewritten by each expansion and carries no
  // meaning from one file to the next.
  FullCell& cell_;  // the full reading's cell atoms, built by the conversion's filling
  ComparisonRoom& room_;
  FileCheck& result_;
};

}  // namespace

// The working object lives only for this call; what remains is the filled result and the room,
// whose memory can serve the next file.
void compare_readings(const ConverterSide& converter, const FullReading& full, ComparisonRoom& room,
                      FileCheck& result) {
  Comparison(converter, full, room, result).run();
}

}  // namespace lf::check
