#include "normalize/image_index.hpp"

namespace lf::normalize {

ImageIndex::ImageIndex(const PlainStructure& s, const CellMetric& metric, double distance) {
  const Fractional reach = metric.reach(distance);
  for (std::size_t r = 0; r < 3; ++r) {
    const double fit = std::isfinite(reach[r]) && reach[r] > 0.0 ? std::floor(1.0 / reach[r]) : 1.0;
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

std::array<int, 3> ImageIndex::bins_of(const Fractional& p) const {
  std::array<int, 3> bin{};
  for (std::size_t r = 0; r < 3; ++r) {
    double f = p[r] - std::floor(p[r]);
    if (!(f >= 0.0 && f < 1.0)) f = 0.0;
    bin[r] = std::min(bins_[r] - 1, static_cast<int>(f * bins_[r]));
  }
  return bin;
}

std::uint32_t ImageIndex::key_of(const std::array<int, 3>& bin) const {
  return static_cast<std::uint32_t>((bin[0] * bins_[1] + bin[1]) * bins_[2] + bin[2]);
}

}  // namespace lf::normalize
