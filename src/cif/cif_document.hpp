#pragma once
// A whole CIF document as gemmi reads it, for the programs that compare a conversion with a full
// CIF reading or rewrite a file from one.
#include <algorithm>
#include <gemmi/cif.hpp>
#include <string>
#include <string_view>

namespace lf::cif_reading {

// The document in `bytes`, the reader's messages naming the file `name` ("NAME:57:1: ...").
// NUL bytes are dropped first: gemmi stops at one, where the converter's line reading takes it
// as an ordinary character. Bytes without one, as nearly every file is, are read where they
// are; only a text with NUL bytes is copied without them. A text gemmi cannot read throws
// gemmi's exception; running out of memory throws std::bad_alloc.
inline gemmi::cif::Document read_document(std::string_view bytes, const std::string& name) {
  if (bytes.find('\0') == std::string_view::npos)
    return gemmi::cif::read_memory(bytes.data(), bytes.size(), name.c_str());
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t nul = std::min(bytes.find('\0', from), bytes.size());
    text.append(bytes.data() + from, nul - from);
    from = nul + 1;
  }
  return gemmi::cif::read_memory(text.data(), text.size(), name.c_str());
}

// A reader's message up to its first line end: the rest repeats the line it could not read.
inline std::string first_line(std::string_view message) {
  return std::string(message.substr(0, message.find('\n')));
}

}  // namespace lf::cif_reading
