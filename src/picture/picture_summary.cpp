/*
 * Builds the sentence that describes a picture in words, from the sizes of its atom and mark lists
 * and a count of the atoms per element.
 */
#include "picture/picture_summary.hpp"

#include <utility>
#include <vector>

namespace lf::picture {
namespace {

// The singular is for exactly 1, so zero reads "0 converted atoms".
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Counts by a linear search through the pairs found so far, which keeps the elements in the order
// they first appear; a sorted map would lose it. Na, Cl, Na gives "Na 2, Cl 1".
std::string element_counts(const std::vector<PictureAtom>& atoms) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const PictureAtom& atom : atoms) {
    auto known = counts.begin();
    while (known != counts.end() && known->first != atom.element) ++known;
    if (known == counts.end())
      counts.emplace_back(atom.element, 1);
    else
      ++known->second;
  }
  std::string text;
  for (const auto& [element, n] : counts) {
    if (!text.empty()) text += ", ";
    // An atom without an element name is shown as "?", so that its count does not stand alone.
    text += (element.empty() ? std::string("?") : element) + " " + std::to_string(n);
  }
  return text;
}

}  // namespace

std::string picture_summary(const CellPicture& picture) {
  std::string text = "Cell of " + picture.title + ": " +
                     counted(picture.atoms.size(), "converted atom", "converted atoms");
  if (!picture.atoms.empty()) text += " (" + element_counts(picture.atoms) + ")";
  // The marks are mentioned only beside a full reading; without one, the sentence ends after the
  // converted atoms.
  if (!picture.reading.empty())
    text += "; the full reading has " + counted(picture.reading.size(), "atom", "atoms") + ": " +
            std::to_string(picture.marks.missing.size()) + " missing in the conversion, " +
            std::to_string(picture.marks.excess.size()) + " in excess, " +
            std::to_string(picture.marks.other_element.size()) + " of another element";
  return text;
}

}  // namespace lf::picture
