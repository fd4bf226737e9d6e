#pragma once
// The images of a structure's sites filed by where they fall in the cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "normalize/cell_metric.hpp"
#include "normalize/fractional_images.hpp"
#include "normalize/plain_structure.hpp"

namespace lf::normalize {

inline constexpr int kMostBins = 64;  // along each axis

// The images of every site, filed by the bin of the cell they fall in, so that a site meets
// only the images near it.
class ImageIndex {
 public:
  // `distance` (angstrom) is the farthest apart a position and an image it is to meet may be.
  ImageIndex(const PlainStructure& s, const CellMetric& metric, double distance);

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

  std::array<int, 3> bins_of(const Fractional& p) const;
  std::uint32_t key_of(const std::array<int, 3>& bin) const;
  std::uint32_t key(const Fractional& p) const { return key_of(bins_of(p)); }

  std::array<int, 3> bins_{};
  std::vector<Image> images_;
};

}  // namespace lf::normalize
