#pragma once
// Layout strings: the constants that fix the columns of every output line, and the renderer
// that writes items through them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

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

// A parsed layout string. Parsed once, when the constant is built; rendering only walks it.
class Layout {
 public:
  explicit Layout(std::string_view text);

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
    int partner = -1;  // index of the matching open/close node
  };

  std::span<const Node> nodes() const { return {nodes_.data(), count_}; }
  int reversion_index() const { return reversion_; }

 private:
  static constexpr std::size_t kMaxNodes = 48;
  void add(const Node& node);
  std::array<Node, kMaxNodes> nodes_{};
  std::size_t count_ = 0;
  int reversion_ = 0;  // node where the walk resumes when items outlast the layout
};

void render(BufferedWriter& out, const Layout& layout, std::span<const Item> items);
inline void render(BufferedWriter& out, const Layout& layout, std::initializer_list<Item> items) {
  render(out, layout, std::span<const Item>(items.begin(), items.size()));
}

// The one line written without a layout: a blank, the text, the line end.
void write_free_form(BufferedWriter& out, std::string_view text);

}  // namespace lf
