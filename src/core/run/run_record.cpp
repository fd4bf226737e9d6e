#include "core/run/run_record.hpp"

namespace lf {

// Deliberately leaves the tables alone (see the record's definition).
RunRecord::RunRecord() {
  reset();
}

void RunRecord::reset() {
  static_cast<RunStart&>(*this) = RunStart();
  // Operation 1 starts as the identity; it is overwritten by the first stored operation.
  ops[0] = SymmetryOp{{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}}};
}

}  // namespace lf
