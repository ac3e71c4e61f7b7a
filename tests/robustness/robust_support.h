#pragma once
// What the robustness cases share: running the whole program on a key script, a console that
// lets a case act in the middle of a copy, running as an unprivileged user, and the checks
// every case makes (nothing unsafe on the screen, no temporary file left).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::robust {

// Exit code of a child that could not set itself up (no unprivileged user, no mount): the
// case is skipped, not failed.
constexpr int ChildCannotRun = 77;
constexpr uid_t Nobody = 65534;

// A scripted console that also calls OnPresent after every present, so a case can act while
// the program is busy (in the middle of a copy), when no key is read.
class HookedConsole : public testing::ScriptedConsole {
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

using testing::ProgramRun;
using testing::RunProgramOn;

// The program's screen as the user sees it after keys, from a fresh toolkit.
ProgramRun RunKeys(const std::vector<int>& keys);

// Drops to the unprivileged user for good; false when that is not possible. Only in a child.
bool BecomeNobody();

// The first cell that holds a character able to act on a terminal (a C0 or C1 control, DEL,
// a bidirectional control), as "column,row U+XXXX"; empty when there is none.
std::string UnsafeCell(const Screen& screen);

// Names in the current directory, sorted.
std::vector<std::string> Entries();
// Temporary files of a conversion in the current directory.
std::vector<std::string> TempFiles();

// A test name made of a case's description: every character but a letter or digit becomes "_".
std::string CaseName(const char* what);

// The screen text of a name, as the browser and the windows show it.
std::string Shown(const std::string& nameBytes);

}  // namespace vornis::robust
