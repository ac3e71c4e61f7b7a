// Vornis: browse a directory of cartridge images, see what is inside them, convert them.

#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "common/program_exit.h"
#include "shell/main_screen.h"
#include "ui/terminal/terminal_console.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
  // The command line comes first: its commands never touch the terminal, and a starting
  // directory that cannot be entered is told before the screen is taken.
  const vornis::CommandLineOutcome outcome = vornis::RunCommandLine(argc, argv);
  if (!outcome.RunFullScreen) return outcome.ExitCode;

  vornis::ProgramEnd end;
  {
    std::string error;
    auto console = vornis::OpenTerminalConsole(error, outcome.Mouse);
    if (!console) {
      std::fprintf(stderr, "vornis: %s\n", error.c_str());
      return 1;
    }
    vornis::Toolkit toolkit(*console);
    vornis::DatabaseSet databases(outcome.Databases);
    end = vornis::RunProgram(databases);
  }  // the terminal is given back here, before the final text
  return vornis::FinishProgram(end);
}
