/*
 * Tidies a structure's sites in two passes that share one cell metric: each site is first averaged
 * with its near images until it stops moving, then a site that repeats an earlier one is merged
 * into it. The order matters, because the second pass files and compares the coordinates the first
 * has written. Both change the site list in place; only merging adds warnings.
 */
#include "normalize/site_settling.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "normalize/cell_metric.hpp"
#include "normalize/fractional_images.hpp"
#include "normalize/image_index.hpp"
#include "normalize/number_text.hpp"

namespace lf::normalize {
namespace {

constexpr double kLimit = kSameAtomAngstrom * kSameAtomAngstrom;
constexpr int kMostRounds = 8;

// One round: the mean of the images within reach, each taken to the lattice translation nearest
// the site.
Fractional mean_of_near_images(const PlainStructure& s, const CellMetric& metric,
                               const Fractional& p) {
  Fractional sum{};
  int count = 0;
  for (const PlainOperation& op : s.operations) {
    const Fractional q = applied(op, p);
    const Fractional d = difference(q, p);
    // The test is negated so that a distance that is not a number skips the image too.
    if (!(metric.squared_distance(d) <= kLimit)) continue;
    for (std::size_t r = 0; r < 3; ++r) sum[r] += q[r] - std::round(d[r]);
    ++count;
  }
  // With no image in reach the site comes back unchanged, which ends the caller's loop and avoids
  // a division by zero.
  if (count == 0) return p;
  for (double& v : sum) v /= count;
  return sum;
}

// A moved coordinate is written to this many decimals: short enough for the row, and its
// images then coincide far within the converter's 1e-4.
constexpr double kSnappedScale = 1e8;

// Coordinates beyond this are no published site, and their images cannot be told apart.
constexpr double kFarthest = 1e6;

void snap_to_special_position(const PlainStructure& s, const CellMetric& metric, PlainSite& site) {
  // Negated again: a coordinate that is not a number leaves the site untouched.
  for (double v : site.xyz)
    if (!(std::fabs(v) < kFarthest)) return;
  const Fractional given = site.xyz;
  for (int round = 0; round < kMostRounds; ++round) {
    const Fractional next = mean_of_near_images(s, metric, site.xyz);
    if (next == site.xyz) break;
    site.xyz = next;
  }
  // A site that ends where it began keeps its coordinates as given, without rounding.
  if (site.xyz == given) return;
  // Adding 0.0 clears a negative zero: -0.000000001 scales to -0.1, rounds to -0.0 and ends as 0.
  for (double& v : site.xyz) v = std::round(v * kSnappedScale) / kSnappedScale + 0.0;
}

std::string named(std::size_t index, const PlainSite& site) {
  return "site " + std::to_string(index + 1) + " '" + site.label + "'";
}

void drop_images_of_earlier_sites(PlainStructure& s, const CellMetric& metric,
                                  std::vector<std::string>& warnings) {
  const ImageIndex index(s, metric, kSameAtomAngstrom);
  std::vector<bool> dropped(s.sites.size(), false);
  for (std::size_t j = 0; j < s.sites.size(); ++j) {
    std::size_t earlier = j;
    index.near(s.sites[j].xyz, [&](std::uint32_t i, const Fractional& image) {
      // Dropped sites are passed over, so occupancy is never added to a site about to be removed.
      if (i >= j || dropped[i] || s.sites[i].element != s.sites[j].element) return false;
      if (!(metric.squared_distance(difference(image, s.sites[j].xyz)) <= kLimit)) return false;
      earlier = i;
      return true;
    });
    if (earlier == j) continue;
    dropped[j] = true;
    PlainSite& kept = s.sites[earlier];
    // Occupancies of 0.6 and 0.6 give 1, not 1.2.
    kept.occupancy = std::min(1.0, kept.occupancy + s.sites[j].occupancy);
    warnings.push_back(named(j, s.sites[j]) + " is dropped: it is " + named(earlier, kept) +
                       " again (an image within " + number_text(kSameAtomAngstrom) +
                       " angstrom, the same element); " + kept.label + "'s occupancy is now " +
                       number_text(kept.occupancy));
  }
  // Sites are closed up only now, since the index, the flags and the numbers in the warnings refer
  // to the original positions. Their order is kept.
  std::size_t next = 0;
  for (std::size_t j = 0; j < s.sites.size(); ++j) {
    if (dropped[j]) continue;
    if (next != j) s.sites[next] = std::move(s.sites[j]);
    ++next;
  }
  s.sites.resize(next);
}

}  // namespace

void settle_sites(PlainStructure& structure, std::vector<std::string>& warnings) {
  const CellMetric metric(structure.cell);
  for (PlainSite& site : structure.sites) snap_to_special_position(structure, metric, site);
  drop_images_of_earlier_sites(structure, metric, warnings);
}

}  // namespace lf::normalize
