#pragma once
// The stop of a normalization that cannot write its structure: the reason, for the user.
#include <stdexcept>
#include <string>

namespace lf::normalize {

class Refusal : public std::runtime_error {
 public:
  explicit Refusal(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace lf::normalize
