// The command-line entry: wires a conversion to the process's streams and exit status.
#include <unistd.h>

#include <string_view>
#include <vector>

#include "latticefiller/latticefiller.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  lf::FdSink standard_output(STDOUT_FILENO);
  lf::RunOutcome outcome = lf::convert(arguments, standard_output);
  // Standard output is complete (the conversion flushed it) before standard error is written.
  lf::FdSink standard_error(STDERR_FILENO);
  standard_error.write(outcome.standard_error.data(), outcome.standard_error.size());
  return outcome.exit_status;
}
