/*
 * Tells which atoms share a position by giving each the index of the first atom there. The
 * coordinates are copied out of the Python array first, so that the pairwise search can run on
 * plain memory without the interpreter lock.
 */
#include "shared_positions.hpp"

#include <pybind11/numpy.h>

#include <cstdint>
#include <vector>

#include "core/cell/same_atom.hpp"

namespace py = pybind11;

namespace lf::python {
namespace {

using Coordinates = py::array_t<double, py::array::c_style | py::array::forcecast>;

// For each atom, the first atom (itself or an earlier one) at the same position.
py::array_t<std::int32_t> shared_positions(const Coordinates& fractional) {
  if (fractional.ndim() != 2 || fractional.shape(1) != 3)
    throw py::value_error("fractional must have the shape (N, 3)");
  const auto count = static_cast<std::size_t>(fractional.shape(0));
  std::vector<Position> positions(count);
  const double* values = fractional.data();
  for (std::size_t n = 0; n < count; ++n)
    positions[n] = {values[3 * n], values[3 * n + 1], values[3 * n + 2]};
  py::array_t<std::int32_t> first(static_cast<py::ssize_t>(count));
  std::int32_t* out = first.mutable_data();
  {
    py::gil_scoped_release unlocked;
    // Only an atom that is its own first is compared, so groups form around that atom and do not
    // chain. If atom 1 matches atom 0, and atom 2 matches only atom 1, the result is 0, 0, 2.
    // Without a match m reaches n.
    for (std::size_t n = 0; n < count; ++n) {
      std::size_t m = 0;
      while (m < n &&
             !(out[m] == static_cast<std::int32_t>(m) && same_atom(positions[m], positions[n])))
        ++m;
      out[n] = static_cast<std::int32_t>(m);
    }
  }
  return first;
}

}  // namespace

void bind_shared_positions(py::module_& module) {
  module.def("_shared_positions", &shared_positions, py::arg("fractional"),
             "(N,) int32: for each atom, the first atom at its position (the same-atom rule of "
             "the cell filling: differences reduced to the nearest lattice point, squared sum "
             "at most 1e-8)");
}

}  // namespace lf::python
