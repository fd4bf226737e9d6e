#pragma once
// Compiled layout plans: what writing a fixed number of items through a layout comes to, worked
// out when the program is compiled, so that writing a line walks no layout. The plain way,
// walking the layout at run time, is render_by_walking (core/text_out/layout_walk.hpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

// A text field without a width whose text is an array of characters, as a quoted text in the
// program is: written where the line is, so that the length of a quoted text and the copy of
// its characters are worked out when compiling.
template <int Blanks, std::size_t N>
[[gnu::always_inline]] inline void put_planned_array(BufferedWriter& out, const char (&text)[N]) {
  constexpr auto kBlanks = static_cast<std::size_t>(Blanks);
  const std::size_t n = std::char_traits<char>::length(text);
  char* room = out.room_for(kBlanks + n);
  if constexpr (kBlanks > 0) std::memset(room, ' ', kBlanks);
  copy_text(room + kBlanks, text, n);
  out.advance(kBlanks + n);
}

// Whether a step writes a number of bytes known when compiling: a line end, a numeric or
// logical field, a text field of a width a block copy takes. The number, or -1.
template <RenderStep Step, typename Value>
constexpr long fixed_bytes() {
  if constexpr (Step.line_end) {
    return 1;
  } else if constexpr (item_kind<Value>() == Item::Kind::kText) {
    return Step.field.width >= 0 && Step.field.width <= 64 ? Step.blanks + Step.field.width : -1;
  } else {
    return Step.blanks + Step.field.width;
  }
}

// One step of known size written at `room`, which has kFieldRoom bytes beyond it that may be
// written over: a numeric field is formatted straight into the output buffer.
template <RenderStep Step, typename Value>
[[gnu::always_inline]] inline void put_planned_at(char* room, const Value& value) {
  constexpr auto kBlanks = static_cast<std::size_t>(Step.blanks);
  constexpr int kWidth = Step.field.width;
  constexpr Item::Kind kKind = item_kind<Value>();
  if constexpr (kKind == Item::Kind::kText) {
    const std::string_view text(value);
    constexpr auto kTextWidth = static_cast<std::size_t>(kWidth);
    const std::size_t n = text.size() < kTextWidth ? text.size() : kTextWidth;
    std::memset(room, ' ', kBlanks + kTextWidth);
    copy_text(room + kBlanks + (kTextWidth - n), text.data(), n);
  } else {
    if constexpr (kBlanks > 0) std::memset(room, ' ', kBlanks);
    if constexpr (kKind == Item::Kind::kInteger) {
      put_integer_field<kWidth>(value, room + kBlanks);
    } else if constexpr (kKind == Item::Kind::kReal) {
      put_fixed_field<kWidth, Step.field.decimals>(value, room + kBlanks);
    } else {
      format_logical(value, kWidth, room + kBlanks);
    }
  }
}

// The steps a plan for `items` items has room for: one per item, one line end per item (when
// every item ends a line, as a layout that runs out of fields before the items do may make
// them), and eight more for the slashes and the final line end of a layout. No layout of the
// program comes near; a plan that needs more fails to compile (plan_rendering throws).
constexpr std::size_t plan_capacity(std::size_t items) {
  return 2 * items + 8;
}

// The most bytes one stretch of steps asks the buffer for at once.
inline constexpr long kMostStretchBytes = 1024;

// How the steps of a plan are written: each run of steps of known size as one stretch, taken
// from the buffer at once, each step at its offset in it. A text without a width (an open text)
// either stands on its own or, when the line's open texts are all of at most kShortText
// characters, joins the stretch around it: the stretch then asks for kShortText bytes for it,
// and the steps after it in the stretch are written as far on as it turned out to be long.
template <std::size_t Count>
struct Stretches {
  std::array<bool, Count> starts{};      // the step asks the buffer for its stretch
  std::array<bool, Count> ends{};        // the step takes its stretch into the buffer
  std::array<long, Count> offset{};      // where the step starts, less the open texts before it
  std::array<long, Count> stretch{};     // the bytes the stretch the step starts asks for
  std::array<bool, Count> on_its_own{};  // a text of any length
};

// `bytes` are each step's bytes, or -1 for a text that stands on its own; `open` marks the open
// texts a stretch takes, whose bytes are their blanks.
template <std::size_t Count>
constexpr Stretches<Count> plan_stretches(const std::array<long, Count>& bytes,
                                          const std::array<bool, Count>& open) {
  Stretches<Count> s;
  long first = -1;   // the step that starts the stretch being laid out
  long written = 0;  // its bytes so far, less its open texts
  const auto asked = [&](std::size_t i) {
    return bytes[i] + (open[i] ? static_cast<long>(kShortText) : 0);
  };
  for (std::size_t i = 0; i < Count; ++i) {
    if (bytes[i] < 0) {
      s.on_its_own[i] = true;
      first = -1;
      continue;
    }
    if (first >= 0 && s.stretch[static_cast<std::size_t>(first)] + asked(i) > kMostStretchBytes)
      first = -1;
    if (first < 0) {
      first = static_cast<long>(i);
      s.starts[i] = true;
      written = 0;
    }
    s.offset[i] = written;
    written += bytes[i];
    s.stretch[static_cast<std::size_t>(first)] += asked(i);
    s.ends[i] = i + 1 == Count || bytes[i + 1] < 0 ||
                s.stretch[static_cast<std::size_t>(first)] + asked(i + 1) > kMostStretchBytes;
  }
  return s;
}

// An open text written in a stretch, its blanks in front: the bytes of the text.
template <int Blanks>
[[gnu::always_inline]] inline std::size_t put_open_text_at(char* at, std::string_view text) {
  if constexpr (Blanks > 0) std::memset(at, ' ', static_cast<std::size_t>(Blanks));
  copy_text(at + Blanks, text.data(), text.size());
  return text.size();
}

// Renders items through a checked layout by its plan: the columns every item lands on were
// worked out when the program was compiled, and so were the stretches of the line written at
// once.
template <LayoutText Text, typename... Values>
void render_by_plan(BufferedWriter& out, CheckedLayout<Text>, const Values&... values) {
  static constexpr auto kPlan = plan_rendering<plan_capacity(sizeof...(Values))>(
      CheckedLayout<Text>::parsed, sizeof...(Values));
  using Items = std::tuple<const Values&...>;
  const Items items(values...);
  [&]<std::size_t... S>(std::index_sequence<S...>) {
    // The bytes of each step when known when compiling (that of the first item's type for a
    // line end, which has none), else -1; and whether it is an open text a stretch can take.
    constexpr auto kind_of = []<std::size_t I>() {
      constexpr RenderStep kStep = kPlan.steps[I];
      constexpr std::size_t kItem = kStep.line_end ? 0 : kStep.item;
      struct Kind {
        long bytes;
        bool open;
      };
      if constexpr (sizeof...(Values) == 0) {
        return Kind{kStep.line_end ? 1L : -1L, false};
      } else {
        using Value = std::remove_cvref_t<std::tuple_element_t<kItem, Items>>;
        constexpr long kBytes = fixed_bytes<kStep, Value>();
        constexpr bool kOpen = !kStep.line_end && kBytes < 0 && kStep.field.width < 0 &&
                               kStep.blanks <= 64 && item_kind<Value>() == Item::Kind::kText;
        return Kind{kOpen ? kStep.blanks : kBytes, kOpen};
      }
    };
    static constexpr std::array<long, sizeof...(S)> kAlone{
        (kind_of.template operator()<S>().open ? -1L : kind_of.template operator()<S>().bytes)...};
    static constexpr std::array<long, sizeof...(S)> kJoined{
        kind_of.template operator()<S>().bytes...};
    static constexpr std::array<bool, sizeof...(S)> kOpen{kind_of.template operator()<S>().open...};
    static constexpr std::array<bool, sizeof...(S)> kNone{};
    static constexpr Stretches<sizeof...(S)> kStretchesAlone = plan_stretches(kAlone, kNone);
    static constexpr Stretches<sizeof...(S)> kStretchesJoined = plan_stretches(kJoined, kOpen);
    const auto text_of = [&]<std::size_t I>() __attribute__((always_inline)) {
      return std::string_view(std::get<kPlan.steps[I].item>(items));
    };
    // Writes every step, the open texts on their own or in the stretches.
    const auto write = [&]<bool kJoin>() __attribute__((always_inline)) {
      constexpr const Stretches<sizeof...(S)>& kSt = kJoin ? kStretchesJoined : kStretchesAlone;
      constexpr const std::array<long, sizeof...(S)>& kBytes = kJoin ? kJoined : kAlone;
      char* room = nullptr;
      std::size_t shift = 0;  // the bytes of the open texts written so far in the stretch
      const auto step = [&]<std::size_t I>() __attribute__((always_inline)) {
        constexpr RenderStep kStep = kPlan.steps[I];
        using Value = std::remove_cvref_t<decltype(std::get<kStep.item>(items))>;
        if constexpr (kSt.on_its_own[I] && std::is_array_v<Value> && kStep.field.width < 0 &&
                      kStep.blanks <= 64) {
          put_planned_array<kStep.blanks>(out, std::get<kStep.item>(items));
        } else if constexpr (kSt.on_its_own[I]) {
          put_planned_text<kStep.blanks, kStep.field.width>(out, text_of.template operator()<I>());
        } else {
          if constexpr (kSt.starts[I]) {
            room = out.room_for(static_cast<std::size_t>(kSt.stretch[I]) + kFieldRoom);
            shift = 0;
          }
          char* at = room + kSt.offset[I] + shift;
          if constexpr (kStep.line_end) {
            *at = '\n';
          } else if constexpr (kJoin && kOpen[I]) {
            shift += put_open_text_at<kStep.blanks>(at, text_of.template operator()<I>());
          } else {
            put_planned_at<kStep>(at, std::get<kStep.item>(items));
          }
          if constexpr (kSt.ends[I])
            out.advance(static_cast<std::size_t>(kSt.offset[I] + kBytes[I]) + shift);
        }
      };
      (step.template operator()<S>(), ...);
    };
    constexpr bool kAnyOpen = (kOpen[S] || ...);
    if constexpr (kAnyOpen) {
      const auto short_enough = [&]<std::size_t I>() __attribute__((always_inline)) {
        if constexpr (kOpen[I]) {
          return text_of.template operator()<I>().size() <= kShortText;
        } else {
          return true;
        }
      };
      const bool all_short = (short_enough.template operator()<S>() && ...);
      if (all_short) {
        write.template operator()<true>();
      } else {
        write.template operator()<false>();
      }
    } else {
      write.template operator()<false>();
    }
  }
  (std::make_index_sequence<kPlan.count>());
}

}  // namespace lf::internal
