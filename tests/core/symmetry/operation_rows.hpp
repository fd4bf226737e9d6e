#pragma once
#include <array>

// The rows and twelfths of a symmetry operation as the tests write them.
namespace lf::testing_rows {

using Rows = std::array<std::array<int, 3>, 3>;
using Twelfths = std::array<int, 3>;

constexpr Rows kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Rows kInversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Rows kZero = {};

}  // namespace lf::testing_rows
