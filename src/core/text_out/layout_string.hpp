#pragma once
// Layout strings: the constants that fix the columns of every output line, parsed into fields.
// A layout the program uses is parsed when the program is compiled (`layout<>`), so a malformed
// one fails to compile.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "core/basics/ascii.hpp"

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
// which checks the items' kinds against its fields (core/text_out/layout.hpp). A malformed string
// fails to compile:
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

}  // namespace lf
