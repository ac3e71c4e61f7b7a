#include "ui/keyboard_input.h"

#include "common/program_exit.h"
#include "ui/toolkit.h"

namespace vornis {
namespace KeyboardInput {

void EmptyIdleRoutine() {}

void InstallIdleRoutine(IdleRoutine routine) {
  Toolkit::Current().Idle = routine ? routine : &EmptyIdleRoutine;
}

KeyCode ReadKey() {
  Console& console = Toolkit::TheConsole();
  for (;;) {
    Toolkit::Current().Idle();
    Toolkit::Present();
    // With nothing to do between tests, the test may as well wait: an idle program then
    // sleeps in the terminal's input wait instead of spinning.
    if (console.WaitForKey(Toolkit::Current().Idle == &EmptyIdleRoutine ? -1 : 0)) {
      const KeyCode key = console.TakeKey();
      if (key == KeyCtrlC) CtrlBreakExit();
      if (key != KeyNone) return key;
    }
  }
}

bool TakeWaitingCtrlC() {
  Console& console = Toolkit::TheConsole();
  bool ctrlC = false;
  while (console.WaitForKey(0)) {
    const KeyCode key = console.TakeKey();
    if (key == KeyCtrlC) ctrlC = true;
  }
  return ctrlC;
}

void FlushKeys() {
  Toolkit::TheConsole().FlushInput();
}

void SetMouseInputMode(int /*mode*/) {}

}  // namespace KeyboardInput

void Delay(int ms) {
  Toolkit::Present();
  Toolkit::TheConsole().WaitForKey(ms);
}

}  // namespace vornis
