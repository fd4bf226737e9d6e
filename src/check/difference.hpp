#pragma once
// One way a conversion differs from the full reading of its file.
#include <string>
#include <string_view>
#include <vector>

namespace lf::check {

// Fixed names, so that reports can be filtered by them; listed in the order reports give them.
enum class Category {
  kUnreadable,   // the file, or its full reading, cannot be read; always with the reason
  kFailed,       // the conversion failed (exit status 2)
  kNoStructure,  // the conversion stopped or found no cell: it built no structure
  kBlocks,       // the file holds more than one structure; one at most was converted
  kCell,
  kOperations,
  kSites,
  kElement,
  kOccupancy,
  kAtoms,
  kCloseAtoms,  // atoms of the conversion's cell stand closer than kCloseAtomsBohr
};

inline constexpr Category kAllCategories[] = {
    Category::kUnreadable, Category::kFailed,     Category::kNoStructure, Category::kBlocks,
    Category::kCell,       Category::kOperations, Category::kSites,       Category::kElement,
    Category::kOccupancy,  Category::kAtoms,      Category::kCloseAtoms};

// "unreadable", "failed", "no-structure", "blocks", "cell", "operations", "sites", "element",
// "occupancy", "atoms", "close-atoms".
std::string_view category_name(Category category);

// Two atoms closer than this (in bohr) cannot both be in a crystal: the shortest bond there is,
// H-H, is 1.40 bohr (0.74 angstrom), and bonds to hydrogen in hydrogen bonds are longer still.
// Nearer pairs are alternatives of one disordered or mixed site, or one atom written twice.
inline constexpr double kCloseAtomsBohr = 1.0;

struct Difference {
  Category category;
  int number = 0;         // the site, operation or atom the difference is about; 0 for none
  std::string converter;  // the conversion's value
  std::string full;       // the full reading's value
  std::string evidence;   // what differs, in words
};

enum class Verdict {
  kAgrees,
  kDiffers,
  kUnreadable,  // the file cannot be read, or neither the conversion nor the full reader can
};

struct FileCheck {
  Verdict verdict = Verdict::kAgrees;
  std::vector<Difference> differences;
};

// Whether a difference says that the conversion read the file otherwise than its authors wrote
// it. The other findings are about the file itself, and no rewriting of it changes them: it
// holds several structures, or atoms of its structure stand too close (mixed or disordered
// sites).
constexpr bool is_misreading(Category category) {
  return category != Category::kBlocks && category != Category::kCloseAtoms;
}

// Whether any difference of `check` is a misreading.
inline bool has_misreading(const FileCheck& check) {
  for (const Difference& d : check.differences)
    if (is_misreading(d.category)) return true;
  return false;
}

}  // namespace lf::check
