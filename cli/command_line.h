#pragma once
// The program's arguments: `vornis [DIR]` starts the full-screen program (in DIR), the commands
// `info` and `convert` work without a terminal, and --help and --version answer at once.

namespace vornis {

struct CommandLineOutcome {
  bool RunFullScreen = false;  // true: start the full-screen program; the directory is set
  int ExitCode = 0;            // otherwise: end with this
};

// Exit codes of the commands.
constexpr int ExitAllHandled = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

CommandLineOutcome RunCommandLine(int argc, char** argv);

}  // namespace vornis
