// latticefiller-batch: converts a collection of CIF files with the conversion library.
#include "batch/batch_run.hpp"
#include "batch/command_line.hpp"

int main(int argc, char** argv) {
  lf::batch::CommandLine command_line = lf::batch::read_command_line(argc, argv);
  if (!command_line.settings) return command_line.exit_status;
  return lf::batch::run_batch(*command_line.settings);
}
