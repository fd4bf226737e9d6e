#include "normalize/site_settling.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "normalize/cell_metric.hpp"
#include "normalize/number_text.hpp"

namespace lf::normalize {
namespace {

constexpr double kLimit = kSameAtomAngstrom * kSameAtomAngstrom;
constexpr int kMostRounds = 8;
constexpr int kMostBins = 64;  // along each axis

Fractional applied(const PlainOperation& op, const Fractional& p) {
  Fractional out{};
  for (std::size_t r = 0; r < 3; ++r) {
    double v = op.twelfths[r] / 12.0;
    for (std::size_t c = 0; c < 3; ++c) v += op.rotation[r][c] * p[c];
    out[r] = v;
  }
  return out;
}

Fractional difference(const Fractional& a, const Fractional& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// One round: the mean of the images within reach, each taken to the lattice translation nearest
// the site.
Fractional mean_of_near_images(const PlainStructure& s, const CellMetric& metric,
                               const Fractional& p) {
  Fractional sum{};
  int count = 0;
  for (const PlainOperation& op : s.operations) {
    const Fractional q = applied(op, p);
    const Fractional d = difference(q, p);
    if (!(metric.squared_distance(d) <= kLimit)) continue;
    for (std::size_t r = 0; r < 3; ++r) sum[r] += q[r] - std::round(d[r]);
    ++count;
  }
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
  for (double v : site.xyz)
    if (!(std::fabs(v) < kFarthest)) return;
  const Fractional given = site.xyz;
  for (int round = 0; round < kMostRounds; ++round) {
    const Fractional next = mean_of_near_images(s, metric, site.xyz);
    if (next == site.xyz) break;
    site.xyz = next;
  }
  if (site.xyz == given) return;
  for (double& v : site.xyz) v = std::round(v * kSnappedScale) / kSnappedScale + 0.0;
}

// The images of every site, filed by the bin of the cell they fall in, so that a site meets
// only the images near it.
class ImageIndex {
 public:
  ImageIndex(const PlainStructure& s, const CellMetric& metric) {
    const Fractional reach = metric.reach(kSameAtomAngstrom);
    for (std::size_t r = 0; r < 3; ++r) {
      const double fit =
          std::isfinite(reach[r]) && reach[r] > 0.0 ? std::floor(1.0 / reach[r]) : 1.0;
      bins_[r] = static_cast<int>(std::clamp(fit, 1.0, static_cast<double>(kMostBins)));
      if (bins_[r] < 3) bins_[r] = 1;  // a neighbourhood of three bins is the whole axis
    }
    for (std::size_t i = 0; i < s.sites.size(); ++i)
      for (const PlainOperation& op : s.operations) {
        const Fractional q = applied(op, s.sites[i].xyz);
        images_.push_back({key(q), static_cast<std::uint32_t>(i), q});
      }
    // Within a bin the images of earlier sites come first, so that the first match is found
    // early however crowded the bin.
    std::sort(images_.begin(), images_.end(), [](const Image& a, const Image& b) {
      return a.key != b.key ? a.key < b.key : a.site < b.site;
    });
  }

  // Calls `visit(site, image)` for the images filed in the bins around `p` until it says true.
  template <class Visit>
  void near(const Fractional& p, Visit visit) const {
    const std::array<int, 3> at = bins_of(p);
    for (int u = -1; u <= 1; ++u)
      for (int v = -1; v <= 1; ++v)
        for (int w = -1; w <= 1; ++w) {
          const std::array<int, 3> step = {u, v, w};
          std::array<int, 3> bin{};
          bool repeated = false;
          for (std::size_t r = 0; r < 3; ++r) {
            if (bins_[r] == 1 && step[r] != 0) repeated = true;
            bin[r] = ((at[r] + step[r]) % bins_[r] + bins_[r]) % bins_[r];
          }
          if (repeated) continue;
          const std::uint32_t k = key_of(bin);
          auto first = std::lower_bound(images_.begin(), images_.end(), k,
                                        [](const Image& a, std::uint32_t b) { return a.key < b; });
          for (auto it = first; it != images_.end() && it->key == k; ++it)
            if (visit(it->site, it->at)) return;
        }
  }

 private:
  struct Image {
    std::uint32_t key;
    std::uint32_t site;
    Fractional at;
  };

  std::array<int, 3> bins_of(const Fractional& p) const {
    std::array<int, 3> bin{};
    for (std::size_t r = 0; r < 3; ++r) {
      double f = p[r] - std::floor(p[r]);
      if (!(f >= 0.0 && f < 1.0)) f = 0.0;
      bin[r] = std::min(bins_[r] - 1, static_cast<int>(f * bins_[r]));
    }
    return bin;
  }

  std::uint32_t key_of(const std::array<int, 3>& bin) const {
    return static_cast<std::uint32_t>((bin[0] * bins_[1] + bin[1]) * bins_[2] + bin[2]);
  }

  std::uint32_t key(const Fractional& p) const { return key_of(bins_of(p)); }

  std::array<int, 3> bins_{};
  std::vector<Image> images_;
};

std::string named(std::size_t index, const PlainSite& site) {
  return "site " + std::to_string(index + 1) + " '" + site.label + "'";
}

void drop_images_of_earlier_sites(PlainStructure& s, const CellMetric& metric,
                                  std::vector<std::string>& warnings) {
  const ImageIndex index(s, metric);
  std::vector<bool> dropped(s.sites.size(), false);
  for (std::size_t j = 0; j < s.sites.size(); ++j) {
    std::size_t earlier = j;
    index.near(s.sites[j].xyz, [&](std::uint32_t i, const Fractional& image) {
      if (i >= j || dropped[i] || s.sites[i].element != s.sites[j].element) return false;
      if (!(metric.squared_distance(difference(image, s.sites[j].xyz)) <= kLimit)) return false;
      earlier = i;
      return true;
    });
    if (earlier == j) continue;
    dropped[j] = true;
    PlainSite& kept = s.sites[earlier];
    kept.occupancy = std::min(1.0, kept.occupancy + s.sites[j].occupancy);
    warnings.push_back(named(j, s.sites[j]) + " is dropped: it is " + named(earlier, kept) +
                       " again (an image within " + number_text(kSameAtomAngstrom) +
                       " angstrom, the same element); " + kept.label + "'s occupancy is now " +
                       number_text(kept.occupancy));
  }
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
