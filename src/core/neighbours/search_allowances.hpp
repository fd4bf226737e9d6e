#pragma once
// The allowances the neighbour searches make for rounding, each defined once with its reason.
// doc/neighbour_search.md shows why they are enough: with u = 2^-53 and S a bound on every
// coordinate and partial sum involved, a computed distance is within 4uS of the exact one.

namespace lf {

// Bounds compared with computed distances and offsets (a reach, a gap, a needed width) are
// widened by this share of themselves: far above the few units of u their own rounding comes
// to, far below any difference between distances that matters.
inline constexpr double kSlack = 1.0e-9;

// A grid pass's rounding allowance relative to S: about a thousand times the 13uS by which a
// placed image may be off.
inline constexpr double kRelativeMargin = 1.0e-12;

// An absolute allowance on top, for squares that underflow (the design note's 1e-150): far
// above them and far below any distance.
inline constexpr double kTinyMargin = 1.0e-140;

// Beyond this S the rounding allowances are no longer small against interatomic distances: the
// fast searches leave such a cell to the exhaustive one.
inline constexpr double kLargestScale = 1.0e200;

}  // namespace lf
