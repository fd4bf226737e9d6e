/*
 * Reads a row's text into RowValues through an ordered list of targets, first as a whole and, if
 * that fails, again from the start only through z.
 */
#include "core/text_in/row_values.hpp"

#include <span>

#include "core/basics/plain_build.hpp"
#include "core/text_in/internal/row_values_quick.hpp"

namespace lf {

RowTargetList list_row_targets(int leading, RowValues& values) {
  RowTargetList list;
  // A `leading` above the array's size is capped by it; zero or less lists none.
  for (std::size_t i = 0; i < values.leading.size() && static_cast<int>(i) < leading; ++i)
    list.targets[list.count++] = values.leading[i];
  for (double& v : values.xyz) list.targets[list.count++] = v;
  // With two leading values and three coordinates this is 5, of 7 targets in all.
  list.through_z = list.count;
  list.targets[list.count++] = values.column_after_z;
  list.targets[list.count++] = values.occupancy_text;
  return list;
}

RowRead read_row_values_plainly(std::string_view text, int leading, RowValues& values) {
  const RowTargetList list = list_row_targets(leading, values);
  const std::span<const ReadTarget> all(list.targets.data(), list.count);
  if (free_format_read_plainly(text, all).status == kReadOk) return {kReadOk, true};
  // This status replaces the first one, so a row failing only after z still returns kReadOk, with
  // false beside it.
  const std::int32_t status = free_format_read_plainly(text, all.first(list.through_z)).status;
  values.column_after_z.fill_blank();
  values.occupancy_text.fill_blank();
  return {status, false};
}

RowRead read_row_values(std::string_view text, int leading, RowValues& values) {
  if constexpr (kPlainBuild) return read_row_values_plainly(text, leading, values);
  return internal::read_row_values_quickly(text, leading, values);
}

}  // namespace lf
