/*
 * Cuts a text into data blocks in one pass over its lines, carrying where the open block began and
 * whether a text field is open. The blocks are views into the caller's text, which must outlive
 * them, and data_block_name takes the name from the front of such a view.
 */
#include "check/block_texts.hpp"

#include <algorithm>
#include <cstddef>

#include "core/basics/ascii.hpp"

namespace lf::check {
namespace {

constexpr std::string_view kBlockWord = "data_";

bool begins_block(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  return equals_ignoring_case(line.substr(first, kBlockWord.size()), kBlockWord);
}

}  // namespace

std::vector<std::string_view> data_block_texts(std::string_view text) {
  std::vector<std::string_view> blocks;
  std::size_t block_start = std::string_view::npos;
  bool in_text_field = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, next - start);
    // A line holds at least one character, if only its newline, so front() is valid; a ';' after a
    // blank toggles nothing.
    if (line.front() == ';') {
      in_text_field = !in_text_field;
    } else if (!in_text_field && begins_block(line)) {
      if (block_start != std::string_view::npos)
        blocks.push_back(text.substr(block_start, start - block_start));
      block_start = start;
    }
    start = next;
  }
  if (block_start != std::string_view::npos) blocks.push_back(text.substr(block_start));
  return blocks;
}

std::string_view data_block_name(std::string_view block_text) {
  const std::size_t first = block_text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t start = first + kBlockWord.size();
  const std::size_t end = block_text.find_first_of(" \t\r\n", start);
  // For "data_NaCl" and a newline, start is 5 and end is 9, which gives "NaCl"; the min keeps
  // substr from throwing on a text shorter than the word.
  return block_text.substr(std::min(start, block_text.size()),
                           end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace lf::check
