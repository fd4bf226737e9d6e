#include "check/difference.hpp"

namespace lf::check {

std::string_view category_name(Category category) {
  switch (category) {
    case Category::kUnreadable:
      return "unreadable";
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
  return "unknown";
}

}  // namespace lf::check
