#pragma once
// The program's arguments: `vornis [DIR]` starts the full-screen program (in DIR), the commands
// `info`, `convert` and `rename` work without a terminal, and --help and --version answer at
// once.

#include <optional>

#include "cli/exit_status.h"
#include "db/database_set.h"

namespace vornis {

struct CommandLineOutcome {
  bool RunFullScreen = false;  // true: start the full-screen program; the directory is set
  int ExitCode = 0;            // otherwise: end with this
  DatabaseOptions Databases;   // for the full-screen program: --dat and --no-dat
  bool Mouse = true;           // clicks and the wheel reach the full-screen program
  std::optional<bool> LongNames = std::nullopt;  // --view long (true) or columns (false)
  bool DesignSize = false;                       // --size 80x25: the design's screen only
};

CommandLineOutcome RunCommandLine(int argc, char** argv);

}  // namespace vornis
