/*
 * Maps each Category to the fixed text by which reports can be filtered, so a changed string
 * changes what such filters match.
 */
#include "check/difference.hpp"

namespace lf::check {

std::string_view category_name(Category category) {
  switch (category) {
    case Category::kUnreadable:
      return "unreadable";
    case Category::kFailed:
      return "failed";
    case Category::kNoStructure:
      return "no-structure";
    case Category::kBlocks:
      return "blocks";
    case Category::kCloseAtoms:
      return "close-atoms";
    case Category::kCell:
      return "cell";
    case Category::kOperations:
      return "operations";
    case Category::kSites:
      return "sites";
    case Category::kElement:
      return "element";
    case Category::kOccupancy:
      return "occupancy";
    case Category::kAtoms:
      return "atoms";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  // With no default label, compilers can warn when a new category lacks a case.
  return "unknown";
}

}  // namespace lf::check
