#pragma once
// The batch program's command line, read with CLI11.
#include <optional>

#include "pipeline/batch_settings.hpp"

namespace lf::batch {

// The settings, or the exit status when the command line asked for help (0) or was wrong (2);
// help and errors have been written.
struct CommandLine {
  std::optional<BatchSettings> settings;
  int exit_status = 0;
};

CommandLine read_command_line(int argc, char** argv);

}  // namespace lf::batch
