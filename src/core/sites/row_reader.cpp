#include "core/sites/row_reader.hpp"

#include <cmath>

#include "core/basics/ascii.hpp"
#include "core/basics/table_index.hpp"
#include "core/basics/value_characters.hpp"
#include "core/run/nearest_integer.hpp"
#include "core/run/run_end.hpp"
#include "core/sites/elements.hpp"
#include "core/sites/site_rules.hpp"
#include "core/text_in/remparen.hpp"
#include "core/text_in/row_values.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kEndMessage = layout<"(a,i5,2x,a)">;
constexpr auto kEndWithCount = layout<"(a,i5)">;
constexpr auto kSiteLine = layout<"(2a,2x,3f10.5,i6,3a)">;

// Whether the first item of the line, already read into `word`, is all the symbol's own read of
// the line would see: an item that is neither empty (a separator first) nor possibly repeated
// (digits first). Then the symbol is the first two characters of `word`, cut from the same value.
bool word_holds_first_item(const RunRecord& record) {
  // The first byte that is no blank, found by a plain walk: a row's first item starts within a
  // few bytes, where a library search for either of two bytes costs a call per byte.
  const std::string_view line = record.line.view();
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  if (first == line.size()) return false;
  const char c = line[first];
  return !is_digit(c) && c != ',' && c != ';' && c != '/';
}

void read_symbol(Conversion& run, Symbol& row_symbol) {
  const LineBuffer& line = run.record.line;
  if (word_holds_first_item(run.record)) {
    row_symbol.chars[0] = run.record.word.chars[0];
    row_symbol.chars[1] = run.record.word.chars[1];
  } else {
    run.require_values(line.view(), {row_symbol});
  }
  if (row_symbol.chars[0] == ' ') read_columns_2_and_3(line.view(), row_symbol);
  // The table's form of a symbol it holds is the normalised symbol itself; one it does not hold is
  // kept as the row gave it, normalised all the same.
  settle_label_symbol(row_symbol);
  run.record.site_symbol[at(run.record.nsites - 1)] = row_symbol;
}

class RowReader {
 public:
  explicit RowReader(Conversion& run) : run_(run), record_(run.record) {}

  void run(RowEntry entry) {
    bool going = entry == RowEntry::kFromRejectedOp ? take_row() : next_row();
    while (going) going = next_row();
  }

 private:
  // Reads the next line and takes it as a row; false when the list has ended.
  bool next_row() {
    if (!run_.read_line()) {
      run_.emit(kEndMessage, "Assuming End of file after coord list");
      return false;
    }
    return take_row();
  }

  bool take_row() {
    run_.read_word();
    if (record_.ios != kReadOk) {
      run_.emit(kEndMessage, "assuming End of fractional coord list");
      return false;
    }
    if (record_.word.starts_with("_atom")) return true;
    if (ends_site_list(record_.line.column(1))) return false;
    if (record_.nsites == kMaxSites) stop_with_text(StopReason::kTooManyAtoms);
    ++record_.nsites;
    return store_row();
  }

  bool store_row() {
    read_symbol(run_, row_symbol_);
    remparen(record_.line, kBlankedFirstColumn, kBlankedLastColumn);
    if (record_.kdum < 1 || record_.kdum > 4) {
      // Without a known column count no coordinates can be read; the row is not kept.
      write_free_form(run_.out, "Error kdum reading atom_site_fract");
      ++record_.warnings.kdum_error;
      --record_.nsites;
      return true;
    }
    // A coordinate the row leaves empty (a null value, or a slash that ends the read) is zero,
    // as the site table starts. No earlier row of this run can have written this slot: a row
    // that is not kept either wrote nothing (above) or ends the list (drop_row).
    values_.xyz = {0.0, 0.0, 0.0};
    const RowRead read = read_row_values(record_.line.view(), record_.kdum, values_);
    auto& xyz = record_.coor[at(record_.nsites - 1)];
    xyz = values_.xyz;
    if (read.status != kReadOk) return drop_row();
    const double occupancy = row_occupancy(read);
    if (is_partial_occupancy(occupancy)) record_.partial_occupancy = true;
    for (double& v : xyz) v = snapped_to_thirds(v);
    record_.site_occupancy[at(record_.nsites - 1)] = occupancy;
    record_.site_label[at(record_.nsites - 1)] = record_.word;
    run_.emit(kSiteLine, "ck_f ", row_symbol_.view(), xyz[0], xyz[1], xyz[2], record_.nsites,
              "  >>", values_.occupancy_text.view(), "<<");
    for (double v : xyz)
      if (2.0 * std::fabs(v) == 1.0) record_.half_coordinate = true;
    return true;
  }

  // A row read without the items after z counts as a full site; the reading may have taken
  // the occupancy's value with its item already.
  double row_occupancy(const RowRead& read) {
    if (!read.with_occupancy) return 1.0;
    if (!read.occupancy_known) return counted_occupancy(values_.occupancy_text, occupancy_);
    occupancy_ = read.occupancy;
    return occupancy_;
  }

  bool drop_row() {
    run_.emit(kCheckLine, "ck_L>>", record_.line.columns(1, 40), "<<");
    ++record_.warnings.unreadable_row;
    --record_.nsites;
    run_.emit(kEndWithCount, "assuming end of fractional coord list", record_.nsites);
    return false;
  }

  Conversion& run_;
  RunRecord& record_;
  // The row's texts live as long as the list: a value left empty in a row (a null value, or a
  // slash that ends the read) keeps what the row before gave it.
  Symbol row_symbol_;
  RowValues values_;  // the coordinates as read, before they are stored
  // Likewise the occupancy: a null or slash occupancy leaves the value the previous row read (0
  // before the first), so it is compared again, not a fresh zero.
  double occupancy_ = 0.0;
};

}  // namespace

double counted_occupancy(const RowItemText& occupancy_text, double& carried) {
  if (read_item_real(occupancy_text, carried).status != kReadOk) return 1.0;
  return carried;
}

void read_atom_rows(Conversion& run, RowEntry entry) {
  RowReader(run).run(entry);
}

}  // namespace lf
