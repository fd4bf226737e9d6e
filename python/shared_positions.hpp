#pragma once
// Which atoms of a cell share one position (the atoms of mixed or disordered sites), by the rule
// that makes two images of one site the same atom.
#include <pybind11/pybind11.h>

namespace lf::python {

// Adds _shared_positions(fractional) to the module.
void bind_shared_positions(pybind11::module_& module);

}  // namespace lf::python
