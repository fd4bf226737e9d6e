#pragma once
// A whole CIF document as gemmi reads it, for the programs that compare a conversion with a full
// CIF reading or rewrite a file from one.
#include <algorithm>
#include <gemmi/cif.hpp>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lf::cif_reading {

// gemmi's check that no block name, frame name or tag is given twice, with the same messages,
// in time that grows with the file: gemmi's own clears, once for every block, a set that has
// grown to the number of blocks, so a file of many small blocks takes time with the square of
// their number (a 16 MiB file of two million blocks, minutes). Here each block's names go into
// a set of their own.
inline void check_names_once_each(const gemmi::cif::Document& d) {
  namespace cif = gemmi::cif;
  std::unordered_set<std::string> names;
  for (const cif::Block& block : d.blocks) {
    bool ok = names.insert(gemmi::to_lower(block.name)).second;
    if (!ok && !block.name.empty()) gemmi::fail(d.source + ": duplicate block name: ", block.name);
  }
  for (const cif::Block& block : d.blocks) {
    std::unordered_set<std::string> tags;
    std::unordered_set<std::string> frame_names;
    for (const cif::Item& item : block.items) {
      if (item.type == cif::ItemType::Pair) {
        if (!tags.insert(gemmi::to_lower(item.pair[0])).second)
          cif::cif_fail(d.source, block, item, "duplicate tag " + item.pair[0]);
      } else if (item.type == cif::ItemType::Loop) {
        for (const std::string& t : item.loop.tags)
          if (!tags.insert(gemmi::to_lower(t)).second)
            cif::cif_fail(d.source, block, item, "duplicate tag " + t);
      } else if (item.type == cif::ItemType::Frame) {
        if (!frame_names.insert(gemmi::to_lower(item.frame.name)).second)
          cif::cif_fail(d.source, block, item, "duplicate save_" + item.frame.name);
      }
    }
  }
}

// gemmi's read_memory, with the duplicate check above in place of its own.
inline gemmi::cif::Document read_text(const char* data, std::size_t size, const char* name) {
  namespace cif = gemmi::cif;
  tao::pegtl::memory_input<> in(data, size, name);
  cif::Document document;
  document.source = in.source();
  cif::parse_input(document, in);
  cif::check_for_missing_values(document);
  check_names_once_each(document);
  return document;
}

// The document in `bytes`, the reader's messages naming the file `name` ("NAME:57:1: ...").
// NUL bytes are dropped first: gemmi stops at one, where the converter's line reading takes it
// as an ordinary character. Bytes without one, as nearly every file is, are read where they
// are; only a text with NUL bytes is copied without them. A text gemmi cannot read throws
// gemmi's exception; running out of memory throws std::bad_alloc.
inline gemmi::cif::Document read_document(std::string_view bytes, const std::string& name) {
  if (bytes.find('\0') == std::string_view::npos)
    return read_text(bytes.data(), bytes.size(), name.c_str());
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t nul = std::min(bytes.find('\0', from), bytes.size());
    text.append(bytes.data() + from, nul - from);
    from = nul + 1;
  }
  return read_text(text.data(), text.size(), name.c_str());
}

// A reader's message up to its first line end: the rest repeats the line it could not read.
inline std::string first_line(std::string_view message) {
  return std::string(message.substr(0, message.find('\n')));
}

}  // namespace lf::cif_reading
