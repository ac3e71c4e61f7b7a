#pragma once
// Runs the whole program on a scripted console. Header-only: the support library sits below
// the shell, the tests that use this link the shell themselves.

#include "shell/main_screen.h"
#include "tests/support/scripted_console.h"
#include "ui/toolkit.h"

namespace vornis::test {

struct ProgramRun {
  Screen screen;      // the screen of the wait at which the script ran out, or the last one
  int exitCode = -1;  // -1 while the program still runs
};

// Runs the program on the keys queued in console, until it ends or the script runs out.
inline ProgramRun RunProgramOn(ScriptedConsole& console) {
  ProgramRun r;
  try {
    r.exitCode = RunProgram();
    r.screen = Toolkit::TheScreen();
  } catch (const ScriptExhausted&) {
    r.screen = console.Presented();
  }
  return r;
}

}  // namespace vornis::test
