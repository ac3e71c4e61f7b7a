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
    // Keys already typed are taken without a frame each: the screen is presented once no
    // input is left. With nothing to do between tests, the test may as well wait: an idle
    // program then sleeps in the terminal's input wait instead of spinning.
    bool ready = console.WaitForKey(0);
    if (!ready) {
      Toolkit::Present();
      ready = Toolkit::Current().Idle == &EmptyIdleRoutine && console.WaitForKey(-1);
    }
    if (ready) {
      const KeyCode key = console.TakeKey();
      if (key == KeyCtrlC) throw CtrlBreakEnd();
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
  Console& console = Toolkit::TheConsole();
  if (console.WaitForKey(0)) return;  // a key ends the pause; the frame waits for the last one
  Toolkit::Present();
  console.WaitForKey(ms);
}

}  // namespace vornis
