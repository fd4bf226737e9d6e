#pragma once
// normalize and normalize_bytes: the plain form latticefiller-normalize writes of a structure,
// as str, with NormalizeError for a structure it refuses and NormalizeWarning for what it
// warns about.
#include <pybind11/pybind11.h>

namespace lf::python {

// Adds normalize, normalize_bytes, NormalizeError and NormalizeWarning to the module.
void bind_normalize(pybind11::module_& module);

}  // namespace lf::python
