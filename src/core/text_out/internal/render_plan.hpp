#pragma once
// Compiled layout plans: what writing a fixed number of items through a layout comes to, worked
// out when the program is compiled, so that writing a line walks no layout. The plain way,
// walking the layout at run time, is render_by_walking (core/text_out/layout_walk.hpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/text_out/compiled_fields.hpp"
#include "core/text_out/field_format.hpp"
#include "core/text_out/layout_walk.hpp"
#include "core/text_out/writer.hpp"

namespace lf::internal {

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

// A text field of a planned line, its blanks and width known when compiling: the blanks (and
// the padding of a field wider than the text) written as one block of fixed size, the text
// copied after them. A text longer than kShortText, which no planned line writes, takes the
// general way.
inline constexpr std::size_t kShortText = 256;

// Copies n bytes, as memcpy does; those of the short texts of most fields by two blocks of fixed
// size that overlap, each within the text, rather than by a call.
inline void copy_text(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0 && n < 4) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  } else if (n > 16) {
    std::memcpy(to, from, n);
  }
}

template <int Blanks, int Width>
void put_planned_text(BufferedWriter& out, std::string_view text) {
  constexpr auto kBlanks = static_cast<std::size_t>(Blanks);
  if constexpr (Width >= 0 && Width <= 64) {
    constexpr auto kWidth = static_cast<std::size_t>(Width);
    const std::size_t n = text.size() < kWidth ? text.size() : kWidth;
    char* room = out.room_for(kBlanks + kWidth);
    std::memset(room, ' ', kBlanks + kWidth);
    copy_text(room + kBlanks + (kWidth - n), text.data(), n);
    out.advance(kBlanks + kWidth);
  } else if constexpr (Width < 0 && Blanks <= 64) {
    if (text.size() > kShortText) return put_text_field(out, Blanks, Width, text);
    char* room = out.room_for(kBlanks + text.size());
    if constexpr (kBlanks > 0) std::memset(room, ' ', kBlanks);
    copy_text(room + kBlanks, text.data(), text.size());
    out.advance(kBlanks + text.size());
  } else {
    put_text_field(out, Blanks, Width, text);
  }
}

// One field of a planned line, with the blanks in front of it; a numeric field is formatted
// straight into the output buffer, in room for all that formatting may write over.
template <RenderStep Step, typename Value>
void put_planned(BufferedWriter& out, const Value& value) {
  constexpr Item::Kind kKind = item_kind<Value>();
  constexpr auto kBlanks = static_cast<std::size_t>(Step.blanks);
  constexpr int kWidth = Step.field.width;
  if constexpr (kKind == Item::Kind::kText) {
    put_planned_text<Step.blanks, kWidth>(out, std::string_view(value));
  } else {
    char* room = out.room_for(kBlanks + kFieldRoom);
    if constexpr (kBlanks > 0) std::memset(room, ' ', kBlanks);
    if constexpr (kKind == Item::Kind::kInteger) {
      put_integer_field<kWidth>(value, room + kBlanks);
    } else if constexpr (kKind == Item::Kind::kReal) {
      put_fixed_field<kWidth, Step.field.decimals>(value, room + kBlanks);
    } else {
      format_logical(value, kWidth, room + kBlanks);
    }
    out.advance(kBlanks + static_cast<std::size_t>(kWidth));
  }
}

// The steps a plan for `items` items has room for: one per item, one line end per item (when
// every item ends a line, as a layout that runs out of fields before the items do may make
// them), and eight more for the slashes and the final line end of a layout. No layout of the
// program comes near; a plan that needs more fails to compile (plan_rendering throws).
constexpr std::size_t plan_capacity(std::size_t items) {
  return 2 * items + 8;
}

// Renders items through a checked layout by its plan: the columns every item lands on were
// worked out when the program was compiled.
template <LayoutText Text, typename... Values>
void render_by_plan(BufferedWriter& out, CheckedLayout<Text>, const Values&... values) {
  static constexpr auto kPlan = plan_rendering<plan_capacity(sizeof...(Values))>(
      CheckedLayout<Text>::parsed, sizeof...(Values));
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

}  // namespace lf::internal
