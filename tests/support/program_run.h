#pragma once
// Runs the whole program on a scripted console. Header-only: the support library sits below
// the shell, the tests that use this link the shell themselves.

#include <cstdlib>
#include <string>

#include "common/program_exit.h"
#include "shell/main_screen.h"
#include "tests/support/scripted_console.h"
#include "ui/toolkit.h"

namespace vornis::test {

struct ProgramRun {
  Screen screen;          // the screen of the wait at which the script ran out, or the last one
  int exitCode = -1;      // -1 while the program still runs
  std::string finalText;  // what the program prints once the terminal is given back
};

// Runs the program on the keys queued in console, until it ends or the script runs out.
inline ProgramRun RunProgramOn(ScriptedConsole& console) {
  ProgramRun r;
  try {
    const ProgramEnd end = RunProgram();
    r.exitCode = end.Code;
    r.finalText = end.FinalText;
    r.screen = Toolkit::TheScreen();
  } catch (const ScriptExhausted&) {
    r.screen = console.Presented();
  }
  return r;
}

// In a child process: ends it as the program's main would once the program ended (the final
// text printed, its exit code); returns when the program still runs.
inline void EndAsTheProgram(const ProgramRun& run) {
  if (run.exitCode >= 0) std::exit(FinishProgram(ProgramEnd{run.exitCode, run.finalText}));
}

}  // namespace vornis::test
