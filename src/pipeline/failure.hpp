#pragma once
// Why something could not be done, the one way every part of the pipeline says it: the words a
// user reads, and the system's error number behind them where there is one (for callers that
// report it in their own terms, such as Python's OSError).
#include <string>

namespace lf::batch {

struct Failure {
  std::string reason;
  int error = 0;
};

}  // namespace lf::batch
