#include "run/conversion_state.hpp"

#include <memory>
#include <utility>

namespace lf {

ConversionState::ConversionState() {
  word.assign("error reading");
  op_text.assign("no symmetry operations");
  // Operation 1 starts as the identity; it is overwritten by the first stored operation.
  for (int r = 0; r < 3; ++r) ops[0].m[r][r] = 1.0;
}

void ConversionState::reset() {
  Scratch kept = std::move(scratch);
  std::destroy_at(this);
  std::construct_at(this);
  scratch = std::move(kept);
}

}  // namespace lf
