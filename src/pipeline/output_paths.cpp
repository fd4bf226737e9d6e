#include "pipeline/output_paths.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "files/gzip_text.hpp"

namespace lf::batch {
namespace {

// The input's path as a path inside the output folder: the root, "." and ".." parts taken
// out, so that the output lands under the folder whatever links the input's path goes through.
std::string inside_part(std::string_view path) {
  std::string inside;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != "." && part != "..") {
      if (!inside.empty()) inside += '/';
      inside += part;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return inside;
}

}  // namespace

std::string output_path(const std::string& input, const std::optional<std::string>& out_dir) {
  // "a.cif" and "a.cif.gz" both give "a.out".
  const std::string_view named = files::without_gzip_suffix(input);
  const std::string_view stem = named.substr(0, named.size() - 4);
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
    if (inputs[i].problem) continue;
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
      later.problem = Failure{"Output '" + later.output + "' is already the output of '" +
                              inputs[first].path + "'"};
      later.output.clear();
      ++k;
    }
  }
}

}  // namespace lf::batch
