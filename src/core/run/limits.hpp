#pragma once
// How much a conversion holds: the capacities of its operation, site and cell-atom tables. Every
// program that must agree with the converter on what fits takes them from here.

namespace lf {

inline constexpr int kMaxOps = 196;
inline constexpr int kMaxSites = 10000;
inline constexpr int kMaxAtoms = 10000;

}  // namespace lf
