/*
 * Turns the walk of a layout into characters in a BufferedWriter. walk_layout calls LineBuilder
 * for blanks, items and line ends, and the builder holds blanks back until a field follows. Text
 * goes through put_text_field, while other items are formatted straight into the writer's buffer.
 */
#include "core/text_out/layout.hpp"

#include <cstring>

#include "core/text_out/field_format.hpp"

namespace lf {
namespace {

// Builds the lines of one rendering: the blanks waiting for the next item, and the fields.
class LineBuilder {
 public:
  LineBuilder(BufferedWriter& out, std::span<const Item> items) : out_(out), items_(items) {}
  void blanks(int n) { pending_ += n; }
  // Blanks still waiting are dropped: "(a,3x)" with one item writes the text and the line end,
  // without three trailing blanks.
  void end_line() {
    pending_ = 0;
    out_.put('\n');
  }
  void item(const Layout::Node& node, std::size_t index) {
    const Item& item = items_[index];
    // The field's op chooses which member of the item is read and item.kind is not looked at, so
    // the kinds must already fit the layout.
    switch (node.op) {
      case Layout::Op::kText:
        return text(node.width, item.text);
      case Layout::Op::kInteger:
        return numeric(node.width,
                       [&](char* out) { format_integer(item.integer, node.width, out); });
      case Layout::Op::kFixed:
        return numeric(node.width,
                       [&](char* out) { format_fixed(item.real, node.width, node.decimals, out); });
      default:
        return numeric(node.width,
                       [&](char* out) { format_logical(item.logical, node.width, out); });
    }
  }

 private:
  void put_pending() {
    if (pending_ > 0) out_.put_repeated(' ', static_cast<std::size_t>(pending_));
    pending_ = 0;
  }
  // A numeric field of `width` columns, formatted straight into the output buffer.
  template <typename Format>
  void numeric(int width, Format format) {
    // Blanks go first: writing them moves the end of the buffer and may flush it, which would
    // leave a pointer from room_for stale.
    put_pending();
    format(out_.room_for(static_cast<std::size_t>(width)));
    out_.advance(static_cast<std::size_t>(width));
  }
  // The blanks waiting go in front of the text.
  void text(int width, std::string_view text) {
    put_text_field(out_, pending_, width, text);
    pending_ = 0;
  }

  BufferedWriter& out_;
  std::span<const Item> items_;
  int pending_ = 0;
};

}  // namespace

void render_by_walking(BufferedWriter& out, const Layout& layout, std::span<const Item> items) {
  LineBuilder line(out, items);
  walk_layout(layout, items.size(), line);
}

void put_text_field(BufferedWriter& out, int blanks, int width, std::string_view text) {
  if (width >= 0) {
    const auto w = static_cast<std::size_t>(width);
    // With 2 blanks waiting, "abc" in width 5 gives 4 blanks and "abc"; in width 2 it gives 2
    // blanks and "ab".
    if (w <= text.size()) {
      text = text.substr(0, w);
    } else {
      blanks += static_cast<int>(w - text.size());
    }
  }
  if (blanks > 0) out.put_repeated(' ', static_cast<std::size_t>(blanks));
  out.put(text);
}

void write_free_form(BufferedWriter& out, std::string_view text) {
  if (!out.wants_text()) return;
  out.put(' ');
  out.put(text);
  out.put('\n');
}

}  // namespace lf
