// Vornis: browse a directory of cartridge images, see what is inside them, convert them.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "cli/command_line.h"
#include "common/program_exit.h"
#include "shell/main_screen.h"
#include "terminal/terminal_console.h"
#include "ui/toolkit.h"

namespace {

// Memory kept back for the way out: when an allocation fails, it is given up once, so that the
// exception that says so, and the unwinding it starts, have room.
void* reserve = nullptr;
constexpr std::size_t ReserveSize = 64 << 10;

void OnOutOfMemory() {
  if (reserve != nullptr) {
    std::free(reserve);
    reserve = nullptr;
    return;  // the allocation is tried again with the reserve back
  }
  throw std::bad_alloc();
}

// Said without allocating anything.
int OutOfMemory() {
  static constexpr char text[] = "vornis: out of memory\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
  return vornis::ExitOutOfMemory;
}

int Run(int argc, char** argv) {
  // The command line comes first: its commands never touch the terminal, and a starting
  // directory that cannot be entered is told before the screen is taken.
  const vornis::CommandLineOutcome outcome = vornis::RunCommandLine(argc, argv);
  if (!outcome.RunFullScreen) return outcome.ExitCode;

  // What the last run kept: a file that is there but cannot be taken is told now, on the
  // screen the program gives back at its end.
  vornis::ScreenStart start;
  start.LongNames = outcome.LongNames;
  start.DesignSize = outcome.DesignSize;
  start.StatePath = vornis::StateFilePath();
  const vornis::StateRead kept = vornis::ReadViewState(start.StatePath);
  if (!kept.Warning.empty()) std::fprintf(stderr, "%s\n", kept.Warning.c_str());
  start.Kept = kept.State;
  std::string saveError;
  start.SaveError = &saveError;

  vornis::ProgramEnd end;
  {
    auto console = vornis::OpenTerminalConsole(outcome.Mouse);
    if (!console) {
      std::fprintf(stderr, "vornis: %s\n", console.Error.c_str());
      return 1;
    }
    vornis::Toolkit toolkit(*console.Made);
    vornis::DatabaseSet databases(outcome.Databases);
    end = vornis::RunProgram(databases, start);
  }  // the terminal is given back here, before the final text
  if (!saveError.empty())
    std::fprintf(stderr, "vornis: the view chosen could not be kept in %s: %s\n",
                 vornis::PrintableStatePath(start.StatePath).c_str(), saveError.c_str());
  return vornis::FinishProgram(end);
}

}  // namespace

int main(int argc, char** argv) {
  reserve = std::malloc(ReserveSize);
  if (reserve == nullptr) return OutOfMemory();
  std::set_new_handler(OnOutOfMemory);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Everything on the way here has been unwound: the terminal given back, a copy in progress
    // abandoned.
    vornis::RemoveTempFileNow();
    return OutOfMemory();
  }
}
