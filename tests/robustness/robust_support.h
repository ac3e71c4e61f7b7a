#pragma once
// What the robustness cases share: running the whole program on a key script, a console that
// lets a case act in the middle of a copy, running as an unprivileged user, and the checks
// every case makes (nothing unsafe on the screen, no temporary file left).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::robust {

// A scripted console that also calls OnPresent after every present, so a case can act while
// the program is busy (in the middle of a copy), when no key is read.
class HookedConsole : public test::ScriptedConsole {
 public:
  void Present(const Screen& screen) override;
  std::function<void(const Screen&)> OnPresent;
};

// A fresh toolkit on a HookedConsole for the life of a case.
class HookedToolkit {
 public:
  HookedToolkit() : toolkit_(Console) {}
  HookedConsole Console;

 private:
  Toolkit toolkit_;
};

using test::BecomeNobody;
using test::ChildCannotRun;
using test::Entries;
using test::Nobody;
using test::ProgramRun;
using test::RunProgramOn;

// The program's screen as the user sees it after keys, from a fresh toolkit.
ProgramRun RunKeys(const std::vector<int>& keys);

// The first cell that holds a character able to act on a terminal (a C0 or C1 control, DEL,
// a bidirectional control), as "column,row U+XXXX"; empty when there is none.
std::string UnsafeCell(const Screen& screen);

// Temporary files of a conversion in the current directory.
std::vector<std::string> TempFiles();

// A test name made of a case's description: every character but a letter or digit becomes "_".
std::string CaseName(const char* what);

// The screen text of a name, as the browser and the windows show it.
std::string Shown(const std::string& nameBytes);

}  // namespace vornis::robust
