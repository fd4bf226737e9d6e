#include "fast_paths.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/basics/fixed_text.hpp"
#include "core/cell/cell_filling.hpp"
#include "core/cell/internal/kept_positions.hpp"
#include "core/neighbours/internal/grid_search.hpp"
#include "core/neighbours/neighbour_search.hpp"
#include "core/run/conversion.hpp"
#include "core/run/scratch.hpp"
#include "core/sites/site_rules.hpp"
#include "core/symmetry/expression_parser.hpp"
#include "core/symmetry/internal/operation_quick.hpp"
#include "core/text_in/blank_search.hpp"
#include "core/text_in/free_format.hpp"
#include "core/text_in/internal/free_format_quick.hpp"
#include "core/text_in/internal/row_values_quick.hpp"
#include "core/text_in/line_reader.hpp"
#include "core/text_in/real_syntax.hpp"
#include "core/text_in/remparen.hpp"
#include "core/text_in/row_values.hpp"
#include "core/text_out/field_format.hpp"
#include "core/text_out/internal/compiled_fields_quick.hpp"
#include "core/text_out/layout.hpp"
#include "core/text_out/writer.hpp"
#include "run_checks.hpp"

namespace fuzz {
namespace {

[[noreturn]] void differs(const char* what, std::string_view detail = {}) {
  const std::string message = std::string("a fast path differs from its reference: ") + what;
  fail(message.c_str(), detail);
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The targets of one read: the kinds the converter reads into (a line-long word, row items of
// eight characters, an element symbol, reals), in an order chosen by the line's first byte.
struct Targets {
  lf::FixedText<80> word;
  std::array<lf::FixedText<8>, 3> items;
  lf::FixedText<2> symbol;
  std::array<double, 6> reals{};

  void list(unsigned pattern, std::vector<lf::ReadTarget>& targets) {
    targets.clear();
    std::size_t item = 0, real = 0;
    for (int k = 0; k < 8; ++k, pattern /= 3) {
      switch (pattern % 3) {
        case 0:
          if (real < reals.size()) targets.emplace_back(reals[real++]);
          break;
        case 1:
          if (item < items.size()) targets.emplace_back(items[item++]);
          break;
        default:
          targets.emplace_back(k == 0 ? static_cast<lf::ReadTarget>(word)
                                      : static_cast<lf::ReadTarget>(symbol));
      }
    }
  }
  bool same_as(const Targets& other) const {
    if (word.view() != other.word.view() || symbol.view() != other.symbol.view()) return false;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].view() != other.items[i].view()) return false;
    for (std::size_t i = 0; i < reals.size(); ++i)
      if (!same_bits(reals[i], other.reals[i])) return false;
    return true;
  }
};

void check_read(std::string_view line) {
  static Targets quick, plain;
  const unsigned pattern = line.empty() ? 0u : static_cast<unsigned char>(line[0]) * 37u + 11u;
  // Leftovers of the last line must not decide: both start alike.
  quick = Targets{};
  plain = Targets{};
  static std::vector<lf::ReadTarget> quick_list, plain_list;
  quick.list(pattern, quick_list);
  plain.list(pattern, plain_list);
  const lf::ReadResult a = lf::internal::free_format_read_quickly(line, quick_list);
  const lf::ReadResult b = lf::free_format_read_plainly(line, plain_list);
  if (a.status != b.status || a.failure != b.failure || a.item != b.item)
    differs("free-format read: status", line);
  if (!quick.same_as(plain)) differs("free-format read: targets", line);
  // The first of those targets alone, as a line's word is read.
  if (quick_list.empty()) return;
  quick = Targets{};
  plain = Targets{};
  const lf::ReadResult c = lf::internal::read_first_value_quickly(line, quick_list[0]);
  const lf::ReadResult d = lf::free_format_read_plainly(line, {plain_list.data(), 1});
  if (c.status != d.status || c.failure != d.failure || c.item != d.item)
    differs("first value: status", line);
  if (!quick.same_as(plain)) differs("first value: target", line);
}

// An atom-site row, with the row's shortcut and by the two plain reads, for every count of
// items in front of x; both start from the same values of a row before.
void check_row_text(std::string_view line) {
  for (int leading = 1; leading <= 4; ++leading) {
    lf::RowValues quick, plain;
    for (lf::RowValues* values : {&quick, &plain}) {
      values->occupancy_text.assign("0.5");
      values->xyz = {-1.0, -2.0, -3.0};
    }
    const lf::RowRead a = lf::internal::read_row_values_quickly(line, leading, quick);
    const lf::RowRead b = lf::read_row_values_plainly(line, leading, plain);
    bool same = a.status == b.status && a.with_occupancy == b.with_occupancy &&
                quick.column_after_z == plain.column_after_z &&
                quick.occupancy_text == plain.occupancy_text && quick.leading == plain.leading;
    for (std::size_t i = 0; i < 3; ++i) same = same && same_bits(quick.xyz[i], plain.xyz[i]);
    if (a.occupancy_known) {
      double item_value = -1.0;
      const lf::ReadTarget target = item_value;
      same = same &&
             lf::free_format_read_plainly(plain.occupancy_text.view(), {&target, 1}).status ==
                 lf::kReadOk &&
             same_bits(a.occupancy, item_value);
    }
    if (!same) differs("atom-site row", line);
  }
}

// Each line as it comes and as the line buffer holds it (cut or padded to 80 columns), where
// the rows are split at once.
void check_row(std::string_view line) {
  check_row_text(line);
  check_row_text(lf::FixedText<80>(line).view());
}

// The blanking of parenthesised stretches in a line, with the search for the first "(" and
// without it, over the atom-site rows' columns and the whole line.
void check_remparen(std::string_view line) {
  for (const auto& [first, last] : {std::array<int, 2>{11, 60}, std::array<int, 2>{1, 80}}) {
    lf::LineBuffer quick(line), plain(line);
    lf::remparen(quick, first, last);
    lf::remparen_plainly(plain, first, last);
    if (!(quick == plain)) differs("blanking of parentheses", line);
  }
}

// The records of the whole input, with the line reader's shortcut for short records and
// without it, from one source that hands out everything and one that hands out a few bytes at
// a time (so that the end of the block falls inside records).
class SteppedSource final : public lf::ByteSource {
 public:
  SteppedSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  std::size_t read(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, step_, bytes_.size()});
    if (n > 0) std::memcpy(data, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t step_;
};

void check_short_records(std::string_view input) {
  static lf::ReadAheadBlock quick_block, plain_block;
  for (const std::size_t step : {input.size() + 1, std::size_t{37}}) {
    SteppedSource quick_source(input, step), plain_source(input, step);
    lf::LineReader quick(quick_source, quick_block), plain(plain_source, plain_block);
    lf::LineBuffer quick_line, plain_line;
    for (;;) {
      const bool got = quick.read(quick_line);
      if (got != plain.read_plainly(plain_line)) differs("line reading: records");
      if (!(quick_line == plain_line)) differs("line reading", plain_line.view());
      if (!got) break;
    }
  }
  // Bytes lent where they lie split as the same bytes read into the block.
  lf::MemorySource lent_source(input);
  SteppedSource plain_source(input, 37);
  lf::LineReader lent(lent_source, quick_block), plain(plain_source, plain_block);
  lf::LineBuffer lent_line, plain_line;
  for (;;) {
    const bool got = lent.read(lent_line);
    if (got != plain.read_plainly(plain_line)) differs("line reading of lent bytes: records");
    if (!(lent_line == plain_line)) differs("line reading of lent bytes", plain_line.view());
    if (!got) break;
  }
}

// A real from the 8-character item a row's token leaves, with the shortcut and without.
void check_item_real(std::string_view token) {
  const lf::FixedText<8> item(token);
  double quick = -1.0, plain = -1.0;
  const lf::ReadTarget target = plain;
  const lf::ReadResult a = lf::internal::read_item_real_quickly(item, quick);
  const lf::ReadResult b = lf::free_format_read_plainly(item.view(), {&target, 1});
  if (a.status != b.status || a.failure != b.failure || a.item != b.item ||
      !same_bits(quick, plain))
    differs("real from an item", item.view());
}

// The line as an operation line, by the quick reading and by the parser: where the quick one
// takes it, the parser wrote no warning and left the same result.
void check_operation_line(std::string_view line) {
  static const std::unique_ptr<lf::RunRecord> record = std::make_unique<lf::RunRecord>();
  lf::MemorySource no_input({});
  lf::LineReader reader(no_input, record->input_block);
  lf::NullSink sink;
  lf::BufferedWriter out(sink, record->output_block);
  lf::Conversion run{*record, reader, out};
  record->line.assign(line);
  // A letter index no line sets, so that the parser's last letter shows.
  constexpr std::int32_t kNoLetter = 7;
  record->letter_index = kNoLetter;
  record->quoted_count = 0;
  const lf::RunWarnings before = record->warnings;
  lf::parse_operation_line_plainly(run);
  lf::internal::ParsedOperation quick;
  if (!lf::internal::parse_operation_quickly(record->line, quick)) return;
  const lf::RunWarnings& after = record->warnings;
  bool same = after.translation_in_fifths == before.translation_in_fifths &&
              after.unidentified_character == before.unidentified_character &&
              quick.op_num == record->op_num && quick.quoted == (record->quoted_count == 1) &&
              quick.last_letter == (record->letter_index == kNoLetter ? 0 : record->letter_index);
  for (int r = 0; r < 3; ++r) {
    same = same && quick.trans_twelfths[r] == record->trans_twelfths[r];
    for (int c = 0; c < 3; ++c)
      same = same && quick.coefficients[r][c] == record->coefficients[r][c];
  }
  if (!same) differs("operation line", line);
}

// The word-wise field of a shape known when compiling, against the definition.
template <int Width, int Decimals>
void check_compiled_fixed(double value) {
  char quick[lf::kFieldRoom];
  char plain[lf::kMaxFieldWidth];
  lf::internal::put_fixed_field_quickly<Width, Decimals>(value, quick);
  const std::string_view expected = lf::format_fixed_from_23_digits(value, Width, Decimals, plain);
  if (std::string_view(quick, expected.size()) != expected)
    differs("compiled fixed-point field", expected);
}

template <int Width>
void check_compiled_integer(std::int32_t value) {
  char quick[lf::kFieldRoom];
  char plain[lf::kMaxFieldWidth];
  lf::internal::put_integer_field_quickly<Width>(value, quick);
  const std::string_view expected = lf::format_integer_plainly(value, Width, plain);
  if (std::string_view(quick, expected.size()) != expected)
    differs("compiled integer field", expected);
}

void check_fields(double value) {
  check_compiled_fixed<10, 5>(value);
  check_compiled_fixed<20, 14>(value);
  check_compiled_fixed<7, 3>(value);
  check_compiled_fixed<8, 4>(value);
  check_compiled_fixed<10, 3>(value);
  check_compiled_fixed<5, 3>(value);
  check_compiled_fixed<23, 14>(value);
  check_compiled_fixed<4, 1>(value);
  check_compiled_fixed<6, 0>(value);
  static constexpr std::array<std::array<int, 2>, 6> kFields{
      {{10, 5}, {20, 14}, {7, 3}, {8, 4}, {10, 3}, {30, 25}}};
  for (const auto& [width, decimals] : kFields) {
    char quick[lf::kFieldRoom];
    char plain[lf::kMaxFieldWidth];
    lf::internal::put_fixed_quickly(value, width, decimals, quick);
    const std::string_view expected =
        lf::format_fixed_from_23_digits(value, width, decimals, plain);
    if (std::string_view(quick, expected.size()) != expected)
      differs("fixed-point field", expected);
  }
  if (value >= -2147483648.0 && value < 2147483648.0) {
    const auto integer = static_cast<std::int32_t>(value);
    check_compiled_integer<2>(integer);
    check_compiled_integer<3>(integer);
    check_compiled_integer<4>(integer);
    check_compiled_integer<5>(integer);
    check_compiled_integer<6>(integer);
    check_compiled_integer<8>(integer);
    check_compiled_integer<11>(integer);
    for (int width : {3, 4, 5, 6, 11}) {
      char quick[lf::kFieldRoom];
      char plain[lf::kMaxFieldWidth];
      lf::internal::put_integer_quickly(integer, width, quick);
      const std::string_view expected = lf::format_integer_plainly(integer, width, plain);
      if (std::string_view(quick, expected.size()) != expected) differs("integer field", expected);
    }
  }
}

// A line of the converter's atom layout and a trace layout, by plan and by walking.
void check_layouts(std::string_view text, double x, std::int32_t n) {
  static lf::StringSink by_plan, by_walking;
  static lf::OutputBlock block;
  by_plan.text.clear();
  by_walking.text.clear();
  const std::string_view symbol = text.substr(0, text.size() < 2 ? text.size() : 2);
  {
    lf::BufferedWriter out(by_plan, block);
    lf::internal::render_by_plan(out, lf::layout<"(a,3x,3f10.5,2i6,a)">, symbol, x, -x, x * 0.5, n,
                                 -n, "  ck_c");
    lf::internal::render_by_plan(out, lf::layout<"(a,i3,3a)">, "word", n, ">>", text, "<<");
    lf::internal::render_by_plan(out, lf::layout<"(i5/(4f10.3))">, n, x, x, x, x, x);
  }
  {
    lf::BufferedWriter out(by_walking, block);
    const lf::Item atom[] = {symbol, x, -x, x * 0.5, n, -n, "  ck_c"};
    lf::render_by_walking(out, lf::layout<"(a,3x,3f10.5,2i6,a)">.parsed, atom);
    const lf::Item trace[] = {"word", n, ">>", text, "<<"};
    lf::render_by_walking(out, lf::layout<"(a,i3,3a)">.parsed, trace);
    const lf::Item listing[] = {n, x, x, x, x, x};
    lf::render_by_walking(out, lf::layout<"(i5/(4f10.3))">.parsed, listing);
  }
  if (by_plan.text != by_walking.text) differs("layout plan", by_plan.text);
}

}  // namespace

void check_reading_and_writing(std::string_view input) {
  // Every line is read both ways; the fields and layouts of the first values only, which is
  // enough to vary them and keeps a long input from costing many times its conversion.
  constexpr int kMostValuesWritten = 64;
  int values_written = 0;
  check_short_records(input);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    check_read(line);
    check_row(line);
    check_remparen(line);
    check_operation_line(line);
    if (lf::last_not_blank(line) != lf::last_not_blank_plainly(line))
      differs("search for the last non-blank byte", line);
    // Each blank-separated token as a real, both ways, and its value through the fields.
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      std::size_t stop = at;
      while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') ++stop;
      if (stop == at) break;
      const std::string_view token = line.substr(at, stop - at);
      check_item_real(token);
      const std::optional<double> quick = lf::parse_real(token);
      const std::optional<double> plain = lf::parse_real_plainly(token);
      if (quick.has_value() != plain.has_value() || (quick && !same_bits(*quick, *plain)))
        differs("real conversion", token);
      if (plain && !same_bits(lf::snapped_to_thirds(*plain), lf::snapped_to_thirds_plainly(*plain)))
        differs("snapping to thirds", token);
      if (plain && values_written++ < kMostValuesWritten) {
        check_fields(*plain);
        check_layouts(line, *plain, static_cast<std::int32_t>(token.size()));
      }
      at = stop;
    }
    start = end + 1;
  }
}

void check_cell_searches(const lf::RunRecord& record) {
  const auto count = static_cast<std::size_t>(record.natoms);
  // The duplicate test: the record's first cell atoms in turn, each also nudged a little,
  // filed as the cell filling files a site's positions, a fresh index for every 200 of them.
  // The linear test costs the square of the positions, so a few hundred are taken.
  constexpr std::size_t kMostFiled = 300;
  {
    static std::vector<lf::Position> kept;
    kept.clear();
    lf::internal::KeptPositions index;
    for (std::size_t n = 0; n < count && n < kMostFiled; ++n) {
      for (double nudge : {0.0, 3.0e-5, 1.0}) {
        lf::Position p = record.frac[n];
        p[n % 3] += nudge;
        if (kept.size() == lf::internal::KeptPositions::kCapacity) {
          kept.clear();
          index.clear();
        }
        bool linear = false;
        for (const lf::Position& k : kept) linear = linear || lf::same_atom(p, k);
        if (index.holds_same_atom(p, kept.data()) != linear) differs("bucketed duplicate test");
        if (!linear) {
          kept.push_back(p);
          index.add(p);
        }
      }
    }
  }
  // The whole filling through its door and by its plain reference, from the record's operations
  // and sites, into tables of their own; the reference's test costs the square of each site's
  // images, so only cells of a few thousand images are filled both ways.
  const auto nops = static_cast<std::size_t>(record.nops);
  const auto nsites = static_cast<std::size_t>(record.nsites);
  constexpr std::size_t kMostImages = 4000;
  if (nops * nsites <= kMostImages) {
    static std::vector<lf::Position> frac, plain_frac;
    static std::vector<std::int32_t> site, plain_site;
    for (auto* table : {&frac, &plain_frac}) table->assign(nops * nsites, {});
    for (auto* table : {&site, &plain_site}) table->assign(nops * nsites, 0);
    const lf::CellSites in{{record.ops.data(), nops}, {record.coor.data(), nsites}};
    const lf::FilledCell a = lf::fill_cell_atoms(in, {frac, site});
    const lf::FilledCell b = lf::fill_cell_atoms_plainly(in, {plain_frac, plain_site});
    bool same = a.atoms == b.atoms && a.complete == b.complete && a.sites_filled == b.sites_filled;
    for (std::size_t n = 0; same && n < static_cast<std::size_t>(a.atoms); ++n) {
      for (std::size_t r = 0; r < 3; ++r) same = same && same_bits(frac[n][r], plain_frac[n][r]);
      same = same && site[n] == plain_site[n];
    }
    if (!same) differs("cell filling");
  }
  // The searches: the exhaustive one takes 125 times the square of the atoms, so only small
  // cells are compared; both the search a run takes for them (pair by pair) and the grid with
  // its vectorised sweep, which a run keeps for larger cells.
  constexpr std::size_t kMostCompared = 40;
  if (count == 0 || count > kMostCompared) return;
  static std::vector<double> quick, grid, exhaustive;
  static lf::Scratch scratch;
  quick.assign(count, -1.0);
  grid.assign(count, -1.0);
  exhaustive.assign(count, -1.0);
  const lf::CellAtoms atoms{
      record.cell_vectors, {record.cart.data(), count}, {record.atom_symbol.data(), count}};
  lf::internal::nearest_non_hydrogen_quickly(atoms, quick, scratch);
  const bool gridded = lf::internal::nearest_on_grid(atoms, grid, scratch);
  lf::nearest_non_hydrogen_exhaustive(atoms, exhaustive);
  for (std::size_t n = 0; n < count; ++n) {
    if (!same_bits(quick[n], exhaustive[n])) differs("neighbour search");
    if (gridded && !same_bits(grid[n], exhaustive[n])) differs("grid neighbour search");
  }
}

}  // namespace fuzz
