// The command-line entry: wires a conversion to the process's streams and exit status.
#include <fcntl.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "core/conversion/command_line.hpp"
#include "core/conversion/latticefiller.hpp"

namespace {

// A standard descriptor closed by the caller would be handed out again by the next open, and
// the input file would then receive the output. Each closed one is held by /dev/null opened
// for reading only, so the input never takes its place and a write to it fails (EBADF) as
// a write to a closed descriptor does.
void hold_standard_descriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDONLY) != fd) return;
}

}  // namespace

int main(int argc, char** argv) {
  hold_standard_descriptors();
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  lf::FdSink standard_output(STDOUT_FILENO);
  lf::RunOutcome outcome = lf::convert(arguments, standard_output);
  // A run whose output was lost ends there: its own ending never reached the user.
  if (standard_output.error() != 0) outcome = lf::standard_output_failed(standard_output.error());
  // Standard output is complete (the conversion flushed it) before standard error is written.
  lf::FdSink standard_error(STDERR_FILENO);
  standard_error.write(outcome.standard_error.data(), outcome.standard_error.size());
  return outcome.exit_status;
}
