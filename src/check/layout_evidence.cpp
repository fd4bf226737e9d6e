/*
 * Works out, from a file's raw bytes, a short phrase or line that explains a failed or short
 * line-by-line read. The three functions that take the bytes each split them again with the
 * library's line reader, so they share no state and can be called in any order. The last takes a
 * single row, such as row_line returns, and repeats the free-format read on it to see which item
 * stops it. An empty result means that no explanation was found.
 */
#include "check/layout_evidence.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/basics/table_index.hpp"
#include "core/header/tags.hpp"
#include "core/sites/site_rules.hpp"
#include "core/text_in/free_format.hpp"
#include "core/text_in/line_reader.hpp"
#include "core/text_in/remparen.hpp"

namespace lf::check {
namespace {

// The file's records as the conversion reads them: split by the library's line reader, each
// its first 80 columns, blank-padded.
std::vector<std::string> lines_of(std::string_view bytes) {
  MemorySource source(bytes);
  auto block = std::make_unique<ReadAheadBlock>();  // large for a stack
  LineReader reader(source, *block);
  LineBuffer line;
  // Strings, not views: the next read reuses `line`, so each record has to be copied out.
  std::vector<std::string> lines;
  while (reader.read(line)) lines.emplace_back(line.view());
  return lines;
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool is_item_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\'' || c == '"';
}

// The first item of a line (quotes dropped) and where the line goes on after it.
std::string_view first_item(std::string_view line, std::size_t& after) {
  // For `'x, y, z'` the item is `x` and `after` is 3, just past the comma; at most one separator
  // is skipped.
  std::size_t start = line.find_first_not_of(" \t'\"");
  if (start == std::string_view::npos) {
    after = line.size();
    return {};
  }
  std::size_t end = start;
  while (end < line.size() && !is_item_separator(line[end])) ++end;
  after = std::min(line.size(), end + 1);
  return line.substr(start, end - start);
}

// A rough test: `x,y,z` passes with its two commas and a letter, but so would other text with
// both.
bool looks_like_operation(std::string_view line) {
  return std::count(line.begin(), line.end(), ',') >= 2 &&
         line.find_first_of("xyzXYZ") != std::string_view::npos;
}

std::string why_blank_breaks(const std::vector<std::string>& lines, std::size_t from) {
  if (from >= lines.size() || !is_blank(lines[from])) return {};
  // The first line with text after the blank ones decides; blanks that run to the end of the file
  // break nothing.
  for (std::size_t i = from + 1; i < lines.size(); ++i) {
    if (is_blank(lines[i])) continue;
    return looks_like_operation(lines[i]) ? "the list is broken by a blank line" : "";
  }
  return {};
}

}  // namespace

std::string operation_list_shape(std::string_view bytes, int read, int listed) {
  const std::vector<std::string> lines = lines_of(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t after = 0;
    if (!is_operation_list_tag(first_item(lines[i], after))) continue;
    if (read < listed && looks_like_operation(lines[i].substr(after)))
      return "an operation on the tag line";
    const std::size_t first = i + 1;
    const std::size_t end = std::min(lines.size(), first + static_cast<std::size_t>(read));
    for (std::size_t k = first; k < end; ++k)
      if (std::count(lines[k].begin(), lines[k].end(), ',') > 2) return "several on one line";
    return read < listed ? why_blank_breaks(lines, end) : "";
  }
  return {};
}

std::string tag_hiding_cell(std::string_view bytes) {
  const std::vector<std::string> lines = lines_of(bytes);
  // Starts at 1 because each line is judged by the one before it.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i].starts_with(kCellTags[0]) && lines[i - 1].starts_with("_publ_author")) {
      std::size_t after = 0;
      return std::string(first_item(lines[i - 1], after));
    }
  return {};
}

std::string row_line(std::string_view bytes, std::string_view last_tag, std::string_view label) {
  MemorySource source(bytes);
  auto block = std::make_unique<ReadAheadBlock>();  // large for a stack
  LineReader reader(source, *block);
  LineBuffer line;
  bool in_table = false;
  while (reader.read(line)) {
    std::size_t after = 0;
    const std::string_view item = first_item(line.view(), after);
    in_table = in_table || item == last_tag;
    // An empty label would match a blank line, whose item is empty too. The label is compared
    // before remparen alters the line, so one with parentheses still matches.
    if (!in_table || label.empty() || item != label) continue;
    remparen(line, kBlankedFirstColumn, kBlankedLastColumn);
    return std::string(line.view());
  }
  return {};
}

std::string unreadable_coordinate(std::string_view row_line, int kdum) {
  // The bound keeps the writes inside the arrays: 4 skipped items and 3 coordinates fill the 7
  // targets.
  if (kdum < 1 || kdum > 4) return {};
  std::array<FixedText<8>, 4> skipped;
  std::array<double, 3> xyz{};
  std::array<ReadTarget, 7> targets;
  std::size_t count = 0;
  for (int i = 0; i < kdum; ++i) targets[count++] = skipped[at(i)];
  for (double& v : xyz) targets[count++] = v;
  ReadResult result = free_format_read(row_line, {targets.data(), count});
  // A failure at or before item `kdum` lies in front of x, so no coordinate is to blame.
  if (result.status == kReadOk || result.item <= kdum) return {};
  static constexpr std::array<const char*, 3> kNames = {"x", "y", "z"};
  // Items count from 1: with `kdum` 2, a failure at item 4 gives index 1, y.
  const char* name = kNames[at(result.item - kdum - 1)];
  if (result.failure == ReadFailure::kEndOfText) return std::string("the row ends before ") + name;
  // Show the item as it stands on the line: the run of characters up to the next separator.
  std::size_t at = 0;
  std::string_view rest = row_line;
  std::string_view item;
  for (int i = 0; i < result.item; ++i) {
    item = first_item(rest, at);
    std::size_t start = rest.find(item);
    rest = rest.substr(std::min(rest.size(), start + item.size()));
  }
  std::string text = "`";
  text.append(item).append("` in ").append(name);
  return text;
}

}  // namespace lf::check
