#include "core/text_in/internal/row_values_quick.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/text_in/internal/free_format_quick.hpp"
#include "core/text_in/internal/plain_values.hpp"
#include "core/text_in/internal/row_items.hpp"

namespace lf::internal {
namespace {

// The row's result from the read through the items after z: the read through z alone, whose
// targets are the first ones of that read, fails where it fails before the items after z and
// succeeds otherwise.
RowRead row_result(const ReadResult& all, std::size_t through_z, RowValues& values) {
  if (all.status == kReadOk) return {kReadOk, true};
  values.column_after_z.fill_blank();
  values.occupancy_text.fill_blank();
  const bool fails_through_z = static_cast<std::size_t>(all.item) <= through_z;
  return {fails_through_z ? all.status : kReadOk, false};
}

// The row's values in their order, each taken by the plain shortcut of its kind while it can
// be, as free_format_read_quickly takes them, but with the kinds known in advance. At the first
// value the shortcuts do not take (no repeat is pending then) the general reading goes on.
class RowWalk {
 public:
  RowWalk(std::string_view text, int leading, RowValues& values)
      : text_(text),
        end_(text.data() + text.size()),
        leading_(static_cast<std::size_t>(leading)),
        values_(values) {}

  RowRead read() {
    if constexpr (kRowItemMasks) {
      RowRead read;
      if (text_.size() >= kMaskedTextSize && read_split(read)) return read;
    }
    p_ = skip_blanks(text_.data(), end_);
    for (std::size_t k = 0; k < leading_; ++k)
      if (!take_text(values_.leading[k])) return finish();
    for (double& v : values_.xyz)
      if (!take_real(v)) return finish();
    if (!take_text(values_.column_after_z)) return finish();
    const char* const occupancy = p_;
    if (!take_text(values_.occupancy_text)) return finish();
    RowRead read{kReadOk, true};
    // An occupancy word of at most eight bytes is its whole item, so as a plain decimal it is
    // the item's value.
    const char* q = occupancy;
    read.occupancy_known = p_ - occupancy <= 8 && plain_real(q, end_, read.occupancy) && q == p_;
    return read;
  }

 private:
#if defined(__SSE2__)
  // The row taken from where its items start and end, when all of them lie in the masked
  // columns and no byte among them makes the plain split wrong; false, with nothing stored,
  // otherwise. Then only blanks come between the items and the texts are plain words, so only
  // a coordinate that is no plain decimal hands the read over to the general reading. A row of
  // fewer items than the read asks for, with nothing but blanks after them to the end of a
  // line, ends there, as a walk over its blanks to the end finds.
  bool read_split(RowRead& read) {
    RowItemSplit split(blank_columns(text_.data()));
    const std::size_t count = leading_ + 5;
    // The items are taken as they come once the last one is known to end within the masked
    // columns and no byte before its end is one the split misreads.
    const unsigned last_end = split.end_ahead(count - 1);
    if (last_end == kLastMaskedColumn) return read_short_split(split, read);
    if (holds_special(text_.data(), (std::uint64_t{1} << last_end) - 1)) return false;
    for (std::size_t k = 0; k < leading_; ++k) store_item(split.next(), values_.leading[k]);
    for (std::size_t k = 0; k < 3; ++k) {
      const RowItem item = split.next();
      if (!item_real(item, values_.xyz[k])) return hand_over(item.start, leading_ + k, read);
    }
    store_item(split.next(), values_.column_after_z);
    const RowItem occupancy = split.next();
    store_item(occupancy, values_.occupancy_text);
    read = {kReadOk, true};
    read.occupancy_known =
        occupancy.end - occupancy.start <= 8 && item_real(occupancy, read.occupancy);
    return true;
  }

  // A row whose items do not all end within the masked columns: the items that do come first
  // (once one does not, none does), and the row is taken when only blanks follow them.
  bool read_short_split(RowItemSplit split, RowRead& read) {
    std::array<RowItem, 9> items;
    std::size_t found = 0;
    while (found < leading_ + 5 && (items[found] = split.next()).end != kLastMaskedColumn) ++found;
    const unsigned taken_end = found == 0 ? 0 : items[found - 1].end;
    if (text_.size() != kMaskedLineSize ||
        !blank_from(text_.data(), blank_columns(text_.data()), taken_end) ||
        holds_special(text_.data(), (std::uint64_t{1} << taken_end) - 1))
      return false;
    for (std::size_t k = 0; k < leading_ && k < found; ++k)
      store_item(items[k], values_.leading[k]);
    for (std::size_t k = leading_; k < leading_ + 3 && k < found; ++k) {
      const RowItem item = items[k];
      if (!item_real(item, values_.xyz[k - leading_])) return hand_over(item.start, k, read);
    }
    // The items after z are left blank by a read that ends early.
    return hand_over(text_.size(), found, read);
  }

  // The read where the split stopped: at the value of target `index`, which starts at
  // `position`, or at the end of the text.
  bool hand_over(std::size_t position, std::size_t index, RowRead& read) {
    p_ = text_.data() + position;
    index_ = index;
    read = finish();
    return true;
  }

  void store_item(RowItem item, FixedText<8>& target) const {
    const std::size_t length = item.end - item.start;
    store_eight_byte_text(text_.data() + item.start, length < 8 ? length : 8, target.data());
  }

  // An item of at most eight bytes taken from them as one word, a longer one byte by byte.
  bool item_real(RowItem item, double& value) const {
    const char* const start = text_.data() + item.start;
    const unsigned length = item.end - item.start;
    if (length > 8) {
      const char* p = start;
      return plain_real(p, end_, value);
    }
    std::uint64_t bytes;
    std::memcpy(&bytes, start, 8);
    return signed_word_decimal(bytes, length, value);
  }
#endif

  // Whether the next value starts here and is neither null nor a slash.
  bool at_value() const {
    return p_ != end_ && class_of(*p_) == kOther;
  }

  bool take_text(FixedText<8>& target) {
    if (!at_value() || !plain_text(p_, end_, target)) return false;
    ++index_;
    return after_value();
  }

  bool take_real(double& target) {
    if (!at_value() || !plain_real(p_, end_, target)) return false;
    ++index_;
    return after_value();
  }

  // Blanks, then a slash ends the read, or one comma or semicolon is taken (the blanks after
  // it go with the next value). False when the read ends here; `done_` then says how.
  bool after_value() {
    if (index_ == leading_ + 5) return true;  // what follows the last value is not looked at
    p_ = skip_blanks(p_, end_);
    if (p_ == end_) return true;
    const CharacterClass after = class_of(*p_);
    if (after == kSlash) {
      done_ = true;
      return false;
    }
    if (after == kNullSeparator) p_ = skip_blanks(p_ + 1, end_);
    return true;
  }

  // The read where the walk stopped: ended by a slash, at the end of the text, or handed over
  // to the general reading at the value it did not take.
  RowRead finish() {
    const RowTargetList list = list_row_targets(static_cast<int>(leading_), values_);
    ReadResult all;
    if (done_)
      all = {};
    else if (p_ == end_)
      all = {kReadEnd, ReadFailure::kEndOfText, static_cast<int>(index_) + 1};
    else
      all = free_format_read_from(text_, static_cast<std::size_t>(p_ - text_.data()),
                                  {list.targets.data(), list.count}, index_);
    return row_result(all, list.through_z, values_);
  }

  std::string_view text_;
  const char* const end_;
  const std::size_t leading_;
  RowValues& values_;
  const char* p_ = nullptr;
  std::size_t index_ = 0;  // targets given their value
  bool done_ = false;      // a slash ended the read
};

}  // namespace

RowRead read_row_values_quickly(std::string_view text, int leading, RowValues& values) {
  if (leading < 1 || leading > 4) {
    const RowTargetList list = list_row_targets(leading, values);
    return row_result(free_format_read_quickly(text, {list.targets.data(), list.count}),
                      list.through_z, values);
  }
  return RowWalk(text, leading, values).read();
}

}  // namespace lf::internal
