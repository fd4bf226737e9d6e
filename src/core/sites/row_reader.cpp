#include "core/sites/row_reader.hpp"

#include <cmath>

#include "core/basics/ascii.hpp"
#include "core/basics/table_index.hpp"
#include "core/run/nearest_integer.hpp"
#include "core/run/run_end.hpp"
#include "core/sites/elements.hpp"
#include "core/sites/site_rules.hpp"
#include "core/text_in/remparen.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kEndMessage = layout<"(a,i5,2x,a)">;
constexpr auto kEndWithCount = layout<"(a,i5)">;
constexpr auto kSiteLine = layout<"(2a,2x,3f10.5,i6,3a)">;

// The items of one row besides the coordinates; only the occupancy is ever looked at.
struct RowItems {
  RowItemText skipped[4];
  RowItemText column_after_z;
  RowItemText occupancy_text;
};

// Whether the first item of the line, already read into `word`, is all the symbol's own read of
// the line would see: an item that is neither empty (a separator first) nor possibly repeated
// (digits first). Then the symbol is the first two characters of `word`, cut from the same value.
bool word_holds_first_item(const RunRecord& record) {
  const std::string_view line = record.line.view();
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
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

struct CoordinateRead {
  std::int32_t status;
  bool with_occupancy;  // the first read, which takes the two items after z, succeeded
};

// The targets of a row's coordinate read: `kdum` items (1 to 4), then x, y, z, then two more.
// They are the same for every row of the list, so they are set up once.
class CoordinateTargets {
 public:
  CoordinateTargets(std::int32_t kdum, RowItems& items, std::array<double, 3>& xyz) {
    for (std::int32_t i = 0; i < kdum && i < 4; ++i) targets_[count_++] = items.skipped[i];
    for (double& v : xyz) targets_[count_++] = v;
    through_z_ = count_;
    targets_[count_++] = items.column_after_z;
    targets_[count_++] = items.occupancy_text;
  }

  // Through the two items after z; again without them when that fails.
  CoordinateRead read(std::string_view text, RowItems& items) const {
    if (free_format_read(text, {targets_.data(), count_}).status == kReadOk) return {kReadOk, true};
    std::int32_t status = free_format_read(text, {targets_.data(), through_z_}).status;
    items.column_after_z.fill_blank();
    items.occupancy_text.fill_blank();
    return {status, false};
  }

 private:
  std::array<ReadTarget, 9> targets_;
  std::size_t count_ = 0;
  std::size_t through_z_ = 0;
};

class RowReader {
 public:
  explicit RowReader(Conversion& run)
      : run_(run), record_(run.record), targets_(run.record.kdum, items_, xyz_) {}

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
    xyz_ = {0.0, 0.0, 0.0};
    CoordinateRead read = targets_.read(record_.line.view(), items_);
    auto& xyz = record_.coor[at(record_.nsites - 1)];
    xyz = xyz_;
    if (read.status != kReadOk) return drop_row();
    const double occupancy =
        read.with_occupancy ? counted_occupancy(items_.occupancy_text, occupancy_) : 1.0;
    if (is_partial_occupancy(occupancy)) record_.partial_occupancy = true;
    for (double& v : xyz) v = snapped_to_thirds(v);
    record_.site_occupancy[at(record_.nsites - 1)] = occupancy;
    record_.site_label[at(record_.nsites - 1)] = record_.word;
    run_.emit(kSiteLine, "ck_f ", row_symbol_.view(), xyz[0], xyz[1], xyz[2], record_.nsites,
              "  >>", items_.occupancy_text.view(), "<<");
    for (double v : xyz)
      if (2.0 * std::fabs(v) == 1.0) record_.half_coordinate = true;
    return true;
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
  RowItems items_;
  std::array<double, 3> xyz_{};  // the row's coordinates as read, before they are stored
  CoordinateTargets targets_;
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
