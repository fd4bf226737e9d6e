#pragma once
// Writing lines through layout strings: the door every line of the program goes through.
//   core/text_out/layout_string.hpp         the layout strings and their parsing
//   core/text_out/layout_walk.hpp           the walk of a layout, and the plain renderer
//   core/text_out/internal/render_plan.hpp  the plans compiled for each line, and their renderer
#include <span>
#include <string_view>

#include "core/basics/plain_build.hpp"
#include "core/text_out/internal/render_plan.hpp"
#include "core/text_out/layout_string.hpp"
#include "core/text_out/layout_walk.hpp"
#include "core/text_out/writer.hpp"

namespace lf {

// The item a value gives: texts of every kind as a view of their characters.
template <typename Value>
Item item_of(const Value& value) {
  if constexpr (item_kind<Value>() == Item::Kind::kText) {
    return Item(std::string_view(value));
  } else {
    return Item(value);
  }
}

// Renders items through a checked layout: the kinds are checked when the program is compiled,
// and so are the columns every item lands on. The door of the rendering: by the compiled plan,
// or in a plain build (core/basics/plain_build.hpp) by walking the layout.
template <LayoutText Text, typename... Values>
void render(BufferedWriter& out, CheckedLayout<Text> layout, const Values&... values) {
  static constexpr Item::Kind kKinds[] = {item_kind<Values>()..., Item::Kind::kText};
  static_assert(items_fit(CheckedLayout<Text>::parsed,
                          std::span<const Item::Kind>(kKinds, sizeof...(Values))),
                "the items do not fit the fields of the layout");
  if constexpr (kPlainBuild) {
    // One item more than the values, so that a line of no items has an array too.
    const Item items[] = {item_of(values)..., Item("")};
    render_by_walking(out, CheckedLayout<Text>::parsed,
                      std::span<const Item>(items, sizeof...(Values)));
  } else {
    internal::render_by_plan(out, layout, values...);
  }
}

// The one line written without a layout: a blank, the text, the line end.
void write_free_form(BufferedWriter& out, std::string_view text);

}  // namespace lf
