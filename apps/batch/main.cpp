// latticefiller-batch: converts a collection of CIF files with the conversion library.
#include <iostream>
#include <new>

#include "command_line.hpp"
#include "pipeline/batch_run.hpp"

int main(int argc, char** argv) {
  try {
    lf::batch::CommandLine command_line = lf::batch::read_command_line(argc, argv);
    if (!command_line.settings) return command_line.exit_status;
    return lf::batch::run_batch(*command_line.settings);
  } catch (const std::bad_alloc&) {
    // Before the conversions start (the list of inputs itself does not fit) or after them;
    // the temporaries are gone with the objects that made them.
    std::cerr << "latticefiller-batch: out of memory; nothing more done\n";
    return lf::batch::kUsageOrOutputError;
  }
}
