#pragma once
// Whether this build takes the plain reference of every fast path.
//
// Each fast technique of the library (the number-reading shortcuts, the fixed-point rendering
// from the binary value, the compiled layout plans, the record's huge pages, the vectorised
// sweep, the bucketed duplicate test, the pairwise and grid neighbour searches) sits behind one
// door: a function that chooses between the fast way and its plain reference, written beside it
// and giving the same results. Configuring with -DLATTICEFILLER_PLAIN=ON builds the library with
// every door on its plain side; tests/plain_build/compare.sh then compares the output of that
// build with the optimised one's. Both sides are compiled in every build, so the unit tests and
// the fuzzer compare them directly.
namespace lf {

#if defined(LATTICEFILLER_PLAIN)
inline constexpr bool kPlainBuild = true;
#else
inline constexpr bool kPlainBuild = false;
#endif

}  // namespace lf
