#pragma once
// A ConversionResult as a tuple of plain values and back: what pickle stores, and what
// read_output builds from a converter's output. Every value is kept exactly (the arrays as their
// bytes); a tuple that does not describe a result is refused with ValueError.
#include <pybind11/pybind11.h>

#include "conversion_result.hpp"

namespace lf::python {

pybind11::tuple state_of(const ConversionResult& result);

ConversionResult result_from_state(const pybind11::tuple& state);

}  // namespace lf::python
