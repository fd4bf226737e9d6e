#pragma once
// Layout strings: the constants that fix the columns of every output line, and the renderer
// that writes items through them. A layout the program uses is parsed when the program is
// compiled, and the items of every line are checked against its fields there: see `layout<>`.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "records/ascii.hpp"
#include "records/field_format.hpp"
#include "records/writer.hpp"

namespace lf {

struct Item {
  enum class Kind { kText, kInteger, kReal, kLogical };
  Kind kind;
  std::string_view text{};
  std::int32_t integer = 0;
  double real = 0.0;
  bool logical = false;

  Item(std::string_view t) : kind(Kind::kText), text(t) {}
  Item(const char* t) : kind(Kind::kText), text(t) {}
  Item(std::int32_t i) : kind(Kind::kInteger), integer(i) {}
  Item(double r) : kind(Kind::kReal), real(r) {}
  Item(bool b) : kind(Kind::kLogical), logical(b) {}
};

// A parsed layout string. A malformed one throws while parsing, which makes a layout parsed when
// the program is compiled fail to compile.
class Layout {
 public:
  constexpr explicit Layout(std::string_view text) {
    if (const char* error = parse(text)) throw std::logic_error(error);
  }

  // What is wrong with a layout string, or nullptr when nothing is.
  static constexpr const char* error_in(std::string_view text) { return Layout().parse(text); }

  enum class Op : std::uint8_t {
    kText,
    kInteger,
    kFixed,
    kLogical,
    kBlanks,
    kSlash,
    kOpen,
    kClose,
    kEnd
  };
  struct Node {
    Op op;
    int width = -1;    // -1: text without width
    int decimals = 0;  // fixed-point digits after the point
    int repeat = 1;    // group repeat count; blank count for kBlanks
  };

  constexpr std::span<const Node> nodes() const { return {nodes_.data(), count_}; }
  constexpr int reversion_index() const { return reversion_; }

 private:
  static constexpr std::size_t kMaxNodes = 48;
  constexpr Layout() = default;
  constexpr const char* parse(std::string_view text);
  constexpr bool add(const Node& node) {
    if (count_ == kMaxNodes) return false;
    nodes_[count_++] = node;
    return true;
  }
  std::array<Node, kMaxNodes> nodes_{};
  std::size_t count_ = 0;
  int reversion_ = 0;  // node where the walk resumes when items outlast the layout
};

constexpr bool consumes_item(Layout::Op op) {
  return op == Layout::Op::kText || op == Layout::Op::kInteger || op == Layout::Op::kFixed ||
         op == Layout::Op::kLogical;
}

namespace layout_parsing {

constexpr bool has_count(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_digit(text[pos]);
}

constexpr int read_count(std::string_view text, std::size_t& pos) {
  int value = 0;
  while (has_count(text, pos)) value = value * 10 + (text[pos++] - '0');
  return value;
}

}  // namespace layout_parsing

constexpr const char* Layout::parse(std::string_view text) {
  using layout_parsing::has_count;
  using layout_parsing::read_count;
  constexpr const char* kTooLong = "layout string too long";
  int depth = 0;
  std::size_t pos = 0;
  if (text.empty() || text[0] != '(') return "layout must start with (";
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == ',' || c == ' ') {
      ++pos;
      continue;
    }
    if (c == '/') {
      if (!add({Op::kSlash})) return kTooLong;
      ++pos;
      continue;
    }
    if (c == ')') {
      ++pos;
      if (depth == 0) {
        if (!add({Op::kEnd})) return kTooLong;
        break;
      }
      --depth;
      if (!add({Op::kClose})) return kTooLong;
      continue;
    }
    const int count = has_count(text, pos) ? read_count(text, pos) : 1;
    if (pos == text.size()) break;
    const char kind = to_lower(text[pos++]);
    Node node{Op::kText};
    if (kind == '(') {
      if (depth == 0) reversion_ = static_cast<int>(count_);
      ++depth;
      if (!add({Op::kOpen, -1, 0, count})) return kTooLong;
      continue;
    } else if (kind == 'x') {
      if (!add({Op::kBlanks, -1, 0, count})) return kTooLong;
      continue;
    } else if (kind == 'a') {
      node = {Op::kText, has_count(text, pos) ? read_count(text, pos) : -1};
    } else if (kind == 'i') {
      node = {Op::kInteger, read_count(text, pos)};
    } else if (kind == 'l') {
      node = {Op::kLogical, has_count(text, pos) ? read_count(text, pos) : 1};
    } else if (kind == 'f') {
      node = {Op::kFixed, read_count(text, pos)};
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        node.decimals = read_count(text, pos);
      }
    } else {
      return "unknown layout element";
    }
    for (int i = 0; i < count; ++i)
      if (!add(node)) return kTooLong;
  }
  if (count_ == 0 || nodes_[count_ - 1].op != Op::kEnd || depth != 0 || pos != text.size())
    return "unbalanced layout string";
  return nullptr;
}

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

// The kind of item a value of type T gives.
template <typename T>
constexpr Item::Kind item_kind() {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, bool>) return Item::Kind::kLogical;
  if constexpr (std::is_same_v<V, std::int32_t>) return Item::Kind::kInteger;
  if constexpr (std::is_same_v<V, double>) return Item::Kind::kReal;
  static_assert(std::is_same_v<V, bool> || std::is_same_v<V, std::int32_t> ||
                    std::is_same_v<V, double> || std::is_convertible_v<V, std::string_view>,
                "an item is text, a 32-bit integer, a double or a logical");
  return Item::Kind::kText;
}

// A layout string as a template argument.
template <std::size_t N>
struct LayoutText {
  char chars[N];
  consteval LayoutText(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// A layout parsed when the program is compiled; its lines are written through Conversion::emit,
// which checks the items' kinds against its fields. A malformed string fails to compile:
//   constexpr auto kBad = layout<"(a,3q)">;   // error: ... "unknown layout element"
// and so does an item of the wrong kind, such as an integer for an f field:
//   run.emit(layout<"(f10.5)">, 3);           // error: static assertion failed
template <LayoutText Text>
struct CheckedLayout {
  static constexpr Layout parsed{Text.view()};
  // Naming the layout parses it, even where no line is written through it yet.
  consteval CheckedLayout() { static_cast<void>(parsed.nodes()); }
};
template <LayoutText Text>
inline constexpr CheckedLayout<Text> layout{};

void render(BufferedWriter& out, const Layout& layout, std::span<const Item> items);
inline void render(BufferedWriter& out, const Layout& layout, std::initializer_list<Item> items) {
  render(out, layout, std::span<const Item>(items.begin(), items.size()));
}

// What rendering a fixed number of items through a layout comes to: for each item, the blanks
// in front of it and the field it lands on, and the line ends between them. Worked out when the
// program is compiled for every line it writes, so that writing a line walks no layout.
struct RenderStep {
  bool line_end = false;
  int blanks = 0;
  Layout::Node field{Layout::Op::kEnd};
  std::size_t item = 0;
};

template <std::size_t Capacity>
struct RenderPlan {
  std::array<RenderStep, Capacity> steps{};
  std::size_t count = 0;
};

template <std::size_t Capacity>
constexpr RenderPlan<Capacity> plan_rendering(const Layout& layout, std::size_t items) {
  struct Planner {
    RenderPlan<Capacity> plan;
    int pending = 0;
    constexpr void add(const RenderStep& step) {
      if (plan.count == Capacity) throw std::logic_error("too many steps for one rendering");
      plan.steps[plan.count++] = step;
    }
    constexpr void blanks(int n) { pending += n; }
    constexpr void end_line() {
      pending = 0;
      add({true});
    }
    constexpr void item(const Layout::Node& node, std::size_t index) {
      add({false, pending, node, index});
      pending = 0;
    }
  } planner;
  walk_layout(layout, items, planner);
  return planner.plan;
}

// A text field of a planned line, with the blanks in front of it. Without a width it takes the
// whole text; a wider field pads it on the left, a narrower one cuts it.
void put_planned_text(BufferedWriter& out, int blanks, int width, std::string_view text);

// One field of a planned line, with the blanks in front of it; a numeric field is formatted
// straight into the output buffer, in room for all that formatting may write over.
template <RenderStep Step, typename Value>
void put_planned(BufferedWriter& out, const Value& value) {
  constexpr Item::Kind kKind = item_kind<Value>();
  constexpr auto kBlanks = static_cast<std::size_t>(Step.blanks);
  constexpr int kWidth = Step.field.width;
  if constexpr (kKind == Item::Kind::kText) {
    put_planned_text(out, Step.blanks, kWidth, std::string_view(value));
  } else {
    char* room = out.room_for(kBlanks + kFieldRoom);
    if constexpr (kBlanks > 0) std::memset(room, ' ', kBlanks);
    if constexpr (kKind == Item::Kind::kInteger) {
      put_integer_in_room(value, kWidth, room + kBlanks);
    } else if constexpr (kKind == Item::Kind::kReal) {
      put_fixed_in_room(value, kWidth, Step.field.decimals, room + kBlanks);
    } else {
      format_logical(value, kWidth, room + kBlanks);
    }
    out.advance(kBlanks + static_cast<std::size_t>(kWidth));
  }
}

// Renders items through a checked layout: the kinds are checked when the program is compiled,
// and so are the columns every item lands on.
template <LayoutText Text, typename... Values>
void render(BufferedWriter& out, CheckedLayout<Text>, const Values&... values) {
  static constexpr Item::Kind kKinds[] = {item_kind<Values>()..., Item::Kind::kText};
  static_assert(items_fit(CheckedLayout<Text>::parsed,
                          std::span<const Item::Kind>(kKinds, sizeof...(Values))),
                "the items do not fit the fields of the layout");
  static constexpr auto kPlan =
      plan_rendering<2 * sizeof...(Values) + 8>(CheckedLayout<Text>::parsed, sizeof...(Values));
  const std::tuple<const Values&...> items(values...);
  [&]<std::size_t... S>(std::index_sequence<S...>) {
    const auto step = [&]<std::size_t I>() {
      constexpr RenderStep kStep = kPlan.steps[I];
      if constexpr (kStep.line_end) {
        out.put('\n');
      } else {
        put_planned<kStep>(out, std::get<kStep.item>(items));
      }
    };
    (step.template operator()<S>(), ...);
  }
  (std::make_index_sequence<kPlan.count>());
}

// The one line written without a layout: a blank, the text, the line end.
void write_free_form(BufferedWriter& out, std::string_view text);

}  // namespace lf
