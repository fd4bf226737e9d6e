#include "batch/output_paths.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace lf::batch {
namespace {

// The input's path with the root and any leading "../" taken off (the path is already tidy,
// so ".." can only stand at its start).
std::string_view inside_part(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (path.starts_with("../")) path.remove_prefix(3);
  return path;
}

}  // namespace

std::string output_path(const std::string& input, const std::optional<std::string>& out_dir) {
  std::string_view stem(input.data(), input.size() - 4);
  if (!out_dir) return std::string(stem) + ".out";
  std::string path = *out_dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += inside_part(stem);
  path += ".out";
  return path;
}

void assign_outputs(std::vector<InputEntry>& inputs, const std::optional<std::string>& out_dir) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!inputs[i].problem.empty()) continue;
    inputs[i].output = output_path(inputs[i].path, out_dir);
    order.push_back(i);
  }
  // Equal outputs end up next to each other, the earliest input first.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return inputs[a].output < inputs[b].output;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    std::size_t first = order[k - 1];
    while (k < order.size() && inputs[order[k]].output == inputs[first].output) {
      InputEntry& later = inputs[order[k]];
      later.problem =
          "Output '" + later.output + "' is already the output of '" + inputs[first].path + "'";
      later.output.clear();
      ++k;
    }
  }
}

}  // namespace lf::batch
