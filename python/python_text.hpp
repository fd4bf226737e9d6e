#pragma once
// Bytes between Python and the libraries: the bytes of what Python hands over as a file's
// content, and bytes handed back as str.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace lf::python {

// The bytes of a bytes-like object, or of a str encoded as UTF-8.
std::string input_bytes(const pybind11::object& data);

// Bytes as str: UTF-8 where they are, and any other byte as the lone surrogate Python gives it
// for file names, so that .encode("utf-8", "surrogateescape") gives the bytes back exactly.
pybind11::str text_of(std::string_view bytes);

}  // namespace lf::python
