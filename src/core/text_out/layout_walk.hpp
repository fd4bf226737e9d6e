#pragma once
// The walk of a layout: which field each item lands on, where blanks go and where lines end.
// Both the check of a line's items (items_fit) and both renderers follow it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "core/text_out/layout_string.hpp"
#include "core/text_out/writer.hpp"

namespace lf {

// Walks a layout for `count` items, as rendering does: visitor.item(node, index) for each item
// at the field it lands on, visitor.blanks(n) for nx, visitor.end_line() for each line ended.
template <typename Visitor>
constexpr void walk_layout(const Layout& layout, std::size_t count, Visitor& visitor) {
  struct Group {
    std::size_t open;
    int remaining;
  };
  const auto nodes = layout.nodes();
  std::array<Group, 8> groups{};
  std::size_t depth = 0;
  std::size_t next_item = 0;
  std::size_t pos = 0;
  for (;;) {
    const Layout::Node& node = nodes[pos];
    if (consumes_item(node.op)) {
      if (next_item == count) return visitor.end_line();
      visitor.item(node, next_item++);
      ++pos;
      continue;
    }
    switch (node.op) {
      case Layout::Op::kBlanks:
        visitor.blanks(node.repeat);
        ++pos;
        break;
      case Layout::Op::kSlash:
        visitor.end_line();
        ++pos;
        break;
      case Layout::Op::kOpen:
        groups[depth++] = {pos, node.repeat - 1};
        ++pos;
        break;
      case Layout::Op::kClose:
        if (groups[depth - 1].remaining > 0) {
          --groups[depth - 1].remaining;
          pos = groups[depth - 1].open + 1;
        } else {
          --depth;
          ++pos;
        }
        break;
      default:  // the final closing parenthesis
        visitor.end_line();
        if (next_item == count) return;
        depth = 0;
        pos = static_cast<std::size_t>(layout.reversion_index());
        break;
    }
  }
}

// Whether items of these kinds, in this order, each land on a field of their kind.
constexpr bool items_fit(const Layout& layout, std::span<const Item::Kind> kinds) {
  // With items left over and no field to take them, the walk would never end.
  const auto nodes = layout.nodes();
  const auto first = nodes.begin() + layout.reversion_index();
  if (!kinds.empty() && std::none_of(first, nodes.end(), [](const Layout::Node& node) {
        return consumes_item(node.op);
      }))
    return false;
  struct Check {
    std::span<const Item::Kind> kinds;
    bool fit = true;
    constexpr void item(const Layout::Node& node, std::size_t i) {
      const Item::Kind field = node.op == Layout::Op::kText      ? Item::Kind::kText
                               : node.op == Layout::Op::kInteger ? Item::Kind::kInteger
                               : node.op == Layout::Op::kFixed   ? Item::Kind::kReal
                                                                 : Item::Kind::kLogical;
      fit = fit && field == kinds[i];
    }
    constexpr void blanks(int) {}
    constexpr void end_line() {}
  } check{kinds};
  walk_layout(layout, kinds.size(), check);
  return check.fit;
}

// The plain renderer: walks the layout as it writes, item by item. Every line of a plain build
// is written this way, and the compiled plans are compared with it.
void render_by_walking(BufferedWriter& out, const Layout& layout, std::span<const Item> items);

// A text field with the blanks in front of it, as both renderers write it. Without a width it
// takes the whole text; a wider field pads it on the left, a narrower one cuts it.
void put_text_field(BufferedWriter& out, int blanks, int width, std::string_view text);

}  // namespace lf
