#include "core/neighbours/internal/pairwise_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/basics/table_index.hpp"
#include "core/neighbours/search_allowances.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Why no translation that matters is left out.
//
// With w_k the k-th row of the inverse of the cell matrix (columns: the cell vectors), g_k(x) =
// w_k . x is the fractional coordinate of x along vector k, and g_k of an image under the
// translation t is that of the atom plus t_k. Every vector e satisfies |e| >= |w_k . e| / |w_k|,
// so an image at distance D from atom a has |g_k(b) - g_k(a) + t_k| <= D |w_k| along each axis:
// the translations to try form a box, one range of t_k per axis.
//
// A computed distance below `best` belongs to an exact distance below best (1 + 5u) + 13uS +
// 1e-150 (u = 2^-53, S bounding every coordinate and partial sum; doc/neighbour_search.md). The
// fractional coordinates are computed with an error below 1e-10 |w_k| |x| when the cell is not
// nearly flat (the sines checked below are at least kLeastSine). Widening the reach by
// kRoundingShare S, far more than both, keeps every translation that could give a smaller
// computed distance; the others are never computed, and the minimum of the ones computed does not
// depend on their order.

namespace lf::internal {
namespace {

constexpr double kLeastSine = 0.01;
constexpr double kRoundingShare = 1.0e-6;
constexpr double kLeastLength = 1.0e-100;

// An atom with finite coordinates: its fractional coordinates along the cell vectors as the
// bounds compute them, and its Cartesian coordinates. (The list is kept small: it lies on the
// stack, whose pages a short run touches for the first time here.)
struct PairAtom {
  double g[3];
  const std::array<double, 3>* cart;
  int atom;
};

// The cell vectors' inverse rows, and the products of each vector with -2..2.
struct Frame {
  double w[3][3];
  double w_length[3];
  double inverse_w_length[3];
  double product[3][5][3];  // [vector k][t + 2][component r]: t * v[r][k]
};

double length(const double (&x)[3]) {
  return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
}

// False when the vectors are not finite, or too short, too long or too nearly in one plane for
// the bounds' rounding to stay small.
bool make_frame(const double (&v)[3][3], Frame& f) {
  double col[3][3], len[3];
  for (int k = 0; k < 3; ++k) {
    for (int r = 0; r < 3; ++r) col[k][r] = v[r][k];
    len[k] = length(col[k]);
    if (!(len[k] >= kLeastLength && len[k] <= 1.0 / kLeastLength)) return false;
  }
  for (int k = 0; k < 3; ++k) {
    const double* a = col[(k + 1) % 3];
    const double* b = col[(k + 2) % 3];
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    const double c_length = length(c);
    if (!(c_length >= kLeastSine * len[(k + 1) % 3] * len[(k + 2) % 3])) return false;
    const double det = col[k][0] * c[0] + col[k][1] * c[1] + col[k][2] * c[2];
    if (!(std::fabs(det) >= kLeastSine * len[k] * c_length)) return false;
    for (int r = 0; r < 3; ++r) f.w[k][r] = c[r] / det;
    f.w_length[k] = c_length / std::fabs(det);
    f.inverse_w_length[k] = std::fabs(det) / c_length;
  }
  for (int k = 0; k < 3; ++k)
    for (int t = -2; t <= 2; ++t)
      for (int r = 0; r < 3; ++r) f.product[k][t + 2][r] = t * v[r][k];
  return true;
}

// The distance from a to b's image under the translation t, its products read from the frame.
double distance_under(const Frame& f, const PairAtom& a, const PairAtom& b, const int (&t)[3]) {
  const double* column[3] = {f.product[0][t[0] + 2], f.product[1][t[1] + 2],
                             f.product[2][t[2] + 2]};
  return image_distance_by(*a.cart, *b.cart,
                           [&column](std::size_t r, int k) { return column[at(k)][r]; });
}

// A bound below every distance of a pair's images, in bohr, kept in single precision: a bound
// that would not fit is kept as a smaller one, and each is shrunk by far more than the rounding
// to single.
constexpr double kLargestKept = 1.0e30;
constexpr double kShrink = 1.0 - 1.0e-6;
float kept_below(double bound) {
  return static_cast<float>(std::clamp(bound, 0.0, kLargestKept) * kShrink);
}

// The translation along one axis that brings an offset of `d` cells nearest to zero, within -2..2.
int nearest_step(double d) {
  return 3 - static_cast<int>(std::clamp(d, -2.0, 2.0) + 3.5);
}

// The least whole number not below x (within -2..3), and the greatest not above it (within
// -3..2). The sums with 3 may round to a whole number, which can only widen the range.
int lowest_step(double x) {
  if (!(x > -2.0)) return -2;
  if (x > 2.0) return 3;
  return 3 - static_cast<int>(3.0 - x);
}
int highest_step(double x) {
  if (!(x < 2.0)) return 2;
  if (x < -2.0) return -3;
  return static_cast<int>(x + 3.0) - 3;
}

// The atoms with finite coordinates, the targets first (an atom with a coordinate that is not
// finite is at no finite distance from any other), and the same coordinates by column, for the
// first pass to take two atoms at once.
struct AtomList {
  std::array<PairAtom, kMostPairwiseAtoms> atom;
  double fraction[3][kMostPairwiseAtoms];  // [k][atom]: g_k
  double cart[3][kMostPairwiseAtoms];      // [r][atom]
  int count = 0;
  int ntargets = 0;
  double largest = 0.0;  // the largest magnitude of a coordinate
};

// Each pair is taken once: the distance from atom a to b's image under t is the same number as
// the distance from b to a's image under -t (every step of image_distance is negated exactly),
// so it counts for both where the other is a target. The targets come first in `atoms`, so a
// pair with a target first covers every pair that counts.
//
// The first pass also bounds each pair's distances from below: along axis k no step leaves less
// of a fraction than the nearest one, and an image whose difference leaves the fraction f along
// axis k is at least f / |w_k| away. The second pass passes over a pair whose bound is beyond its
// reach, for which the box of translations would be empty (the allowances of the reach cover
// the rounding of the bound as they cover that of the box).
class PairSearch {
 public:
  PairSearch(const Frame& frame, const AtomList& list, double margin, std::span<double> best)
      : f_(frame),
        list_(list),
        atoms_(list.atom.data(), static_cast<std::size_t>(list.count)),
        ntargets_(list.ntargets),
        margin_(margin),
        best_(best) {}

  void run() {
    int pair = 0;
    for (int i = 0; i < ntargets_; ++i) {
      int j = i + 1;
#if defined(__SSE2__)
      for (; j + 1 < count(); j += 2, pair += 2) try_two_nearest_images(i, j, pair);
#endif
      for (; j < count(); ++j) try_nearest_image(i, j, pair++);
    }
    pair = 0;
    for (int i = 0; i < ntargets_; ++i)
      for (int j = i + 1; j < count(); ++j) try_images_within_reach(i, j, pair++);
  }

 private:
  int count() const {
    return static_cast<int>(atoms_.size());
  }

  void take(int i, int j, double d) {
    if (j < ntargets_ && d < best_[at(i)]) best_[at(i)] = d;
    if (d < best_[at(j)]) best_[at(j)] = d;
  }

  // The image of b nearest to a in fractional terms: a first bound for both.
  void try_nearest_image(int i, int j, int pair) {
    const PairAtom& a = atoms_[at(i)];
    const PairAtom& b = atoms_[at(j)];
    int t[3];
    double nearest = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = b.g[k] - a.g[k];
      t[k] = nearest_step(d);
      nearest = std::max(nearest, std::fabs(d + t[k]) * f_.inverse_w_length[k]);
    }
    take(i, j, distance_under(f_, a, b, t));
    nearest_[at(pair)] = kept_below(nearest);
  }

#if defined(__SSE2__)
  // The same for the pairs (i, j) and (i, j + 1) at once, one in each lane of SSE2 registers:
  // each lane takes the same steps, products (a step times a vector component is exact), sums
  // and square root as try_nearest_image, in the same order, so it finds the same numbers.
  void try_two_nearest_images(int i, int j, int pair) {
    const auto first = at(j);
    __m128d e[3];
    for (std::size_t r = 0; r < 3; ++r)
      e[r] = _mm_sub_pd(_mm_loadu_pd(&list_.cart[r][first]), _mm_set1_pd(list_.cart[r][at(i)]));
    __m128d nearest = _mm_setzero_pd();
    for (int k = 0; k < 3; ++k) {
      const __m128d d = _mm_sub_pd(_mm_loadu_pd(&list_.fraction[k][first]),
                                   _mm_set1_pd(list_.fraction[k][at(i)]));
      const __m128d step = nearest_steps(d);
      const __m128d left = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_add_pd(d, step));
      nearest = _mm_max_pd(nearest, _mm_mul_pd(left, _mm_set1_pd(f_.inverse_w_length[k])));
      // The vector's components times the step: f_.product[k][3] is the vector itself.
      for (std::size_t r = 0; r < 3; ++r)
        e[r] = _mm_add_pd(e[r], _mm_mul_pd(step, _mm_set1_pd(f_.product[k][3][r])));
    }
    const __m128d square = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(e[0], e[0])), _mm_mul_pd(e[1], e[1])),
        _mm_mul_pd(e[2], e[2]));
    const __m128d distance = _mm_sqrt_pd(square);
    double* best_j = &best_[first];
    _mm_storeu_pd(best_j, _mm_min_pd(distance, _mm_loadu_pd(best_j)));
    double lanes[2];
    _mm_storeu_pd(lanes, distance);
    for (int lane = 0; lane < 2; ++lane)
      if (j + lane < ntargets_ && lanes[lane] < best_[at(i)]) best_[at(i)] = lanes[lane];
    const __m128d kept =
        _mm_mul_pd(_mm_min_pd(_mm_set1_pd(kLargestKept), nearest), _mm_set1_pd(kShrink));
    _mm_storel_pi(reinterpret_cast<__m64*>(&nearest_[at(pair)]), _mm_cvtpd_ps(kept));
  }

  // nearest_step in each lane, as a double.
  static __m128d nearest_steps(__m128d d) {
    const __m128d clamped = _mm_min_pd(_mm_max_pd(d, _mm_set1_pd(-2.0)), _mm_set1_pd(2.0));
    const __m128i shifted = _mm_cvttpd_epi32(_mm_add_pd(clamped, _mm_set1_pd(3.5)));
    return _mm_cvtepi32_pd(_mm_sub_epi32(_mm_set1_epi32(3), shifted));
  }
#endif

  // Every image of b that can be nearer to a, or a's image nearer to b, than their best so far.
  void try_images_within_reach(int i, int j, int pair) {
    const double best = j < ntargets_ ? std::max(best_[at(i)], best_[at(j)]) : best_[at(j)];
    const double reach = best * (1.0 + kSlack) + margin_;
    // Most often no image is within reach.
    if (nearest_[at(pair)] > reach) return;
    const PairAtom& a = atoms_[at(i)];
    const PairAtom& b = atoms_[at(j)];
    int lo[3], hi[3];
    bool only_tried = true;
    for (int k = 0; k < 3; ++k) {
      const double d = b.g[k] - a.g[k];
      const double tolerance = reach * f_.w_length[k];
      lo[k] = lowest_step(-d - tolerance);
      hi[k] = highest_step(-d + tolerance);
      if (lo[k] > hi[k]) return;
      only_tried = only_tried && lo[k] == hi[k] && lo[k] == nearest_step(d);
    }
    // Often the only translation within reach is the one already tried.
    if (only_tried) return;
    int t[3];
    for (t[0] = lo[0]; t[0] <= hi[0]; ++t[0])
      for (t[1] = lo[1]; t[1] <= hi[1]; ++t[1])
        for (t[2] = lo[2]; t[2] <= hi[2]; ++t[2]) take(i, j, distance_under(f_, a, b, t));
  }

  const Frame& f_;
  const AtomList& list_;
  std::span<const PairAtom> atoms_;
  int ntargets_;
  double margin_;
  std::span<double> best_;
  // Each pair's bound below the distances of its images.
  std::array<float, kMostPairwiseAtoms * kMostPairwiseAtoms / 2> nearest_;
};

void list_atoms(const CellAtoms& atoms, const Frame& frame, AtomList& list) {
  for (bool targets : {true, false})
    for (int n = 0; n < atoms.count(); ++n) {
      const auto& c = atoms.cart[at(n)];
      if (!(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]))) continue;
      if (is_hydrogen(atoms.symbols[at(n)]) == targets) continue;
      PairAtom& a = list.atom[at(list.count++)];
      a.cart = &c;
      a.atom = n;
      for (int k = 0; k < 3; ++k) {
        a.g[k] = frame.w[k][0] * c[0] + frame.w[k][1] * c[1] + frame.w[k][2] * c[2];
        list.fraction[k][at(list.count - 1)] = a.g[k];
        list.cart[k][at(list.count - 1)] = c[at(k)];
      }
      list.largest = std::max({list.largest, std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
      if (targets) list.ntargets = list.count;
    }
}

// The sum over the cell vectors of each one's largest component.
double vector_sum_of(const double (&v)[3][3]) {
  double sum = 0.0;
  for (int k = 0; k < 3; ++k)
    sum += std::max({std::fabs(v[0][k]), std::fabs(v[1][k]), std::fabs(v[2][k])});
  return sum;
}

}  // namespace

bool nearest_by_pairs(const CellAtoms& atoms, std::span<double> distance) {
  if (atoms.count() > kMostPairwiseAtoms) return false;
  Frame frame;
  if (!make_frame(atoms.vectors, frame)) return false;
  AtomList list;
  list_atoms(atoms, frame, list);
  const double scale = 2.0 * list.largest + 2.0 * vector_sum_of(atoms.vectors);
  if (!(scale <= kLargestScale)) return false;
  const auto count = static_cast<std::size_t>(list.count);
  std::array<double, kMostPairwiseAtoms> best;
  std::fill_n(best.begin(), count, kNoNeighbour);
  PairSearch(frame, list, kRoundingShare * scale + kTinyMargin, {best.data(), count}).run();
  std::fill(distance.begin(), distance.end(), kNoNeighbour);
  for (std::size_t i = 0; i < count; ++i) distance[at(list.atom[i].atom)] = best[i];
  return true;
}

}  // namespace lf::internal
