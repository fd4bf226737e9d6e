#pragma once
// One way a conversion differs from the full reading of its file.
#include <string>
#include <string_view>
#include <vector>

namespace lf::check {

// Fixed names, so that reports can be filtered by them.
enum class Category { kUnreadable, kCell, kOperations, kSites, kElement, kOccupancy, kAtoms };

// "unreadable", "cell", "operations", "sites", "element", "occupancy", "atoms".
std::string_view category_name(Category category);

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
  kUnreadable,  // neither the conversion nor the full reader can read the file
};

struct FileCheck {
  Verdict verdict = Verdict::kAgrees;
  std::vector<Difference> differences;
};

}  // namespace lf::check
