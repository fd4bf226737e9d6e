#pragma once
// The Python face of one conversion: ConversionResult, with its numbers as read-only numpy
// arrays made on first use and kept, and Operations, the symmetry operations as arrays.
#include <pybind11/pybind11.h>

#include "converted_file.hpp"

namespace lf::python {

struct ConversionResult {
  ConversionResult(ConvertedFile converted, pybind11::object path)
      : file(std::move(converted)), path(std::move(path)) {}

  ConvertedFile file;
  pybind11::object path;  // as os.fspath gives it; None for bytes converted from memory

  // Made from `file` the first time they are asked for.
  pybind11::object output;
  pybind11::object cell_vectors;
  pybind11::object fractional;
  pybind11::object cartesian;
  pybind11::object nearest;
  pybind11::object site_of_atom;
  pybind11::object labels;
  pybind11::object occupancies;
  pybind11::object elements;
  pybind11::object operations;
  pybind11::object check;
};

// Adds ConversionResult, Operations and Difference to the module.
void bind_conversion_result(pybind11::module_& module);

}  // namespace lf::python
