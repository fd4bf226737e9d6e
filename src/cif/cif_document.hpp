#pragma once
// A whole CIF document as gemmi reads it, for the programs that compare a conversion with a full
// CIF reading or rewrite a file from one.
#include <gemmi/cif.hpp>
#include <string>
#include <string_view>

namespace lf::cif_reading {

// The document in `bytes`, the reader's messages naming the file `name` ("NAME:57:1: ...").
// NUL bytes are dropped first: gemmi stops at one, where the converter's line reading takes it
// as an ordinary character. A text gemmi cannot read throws gemmi's exception; running out of
// memory throws std::bad_alloc.
inline gemmi::cif::Document read_document(std::string_view bytes, const std::string& name) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes)
    if (c != '\0') text.push_back(c);
  return gemmi::cif::read_memory(text.data(), text.size(), name.c_str());
}

// A reader's message up to its first line end: the rest repeats the line it could not read.
inline std::string first_line(std::string_view message) {
  return std::string(message.substr(0, message.find('\n')));
}

}  // namespace lf::cif_reading
