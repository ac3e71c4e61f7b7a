#include "ui/keyboard_input.h"

#include "common/program_exit.h"
#include "ui/mouse_service.h"
#include "ui/toolkit.h"

namespace vornis {
namespace KeyboardInput {

void EmptyIdleRoutine() {}

void InstallIdleRoutine(IdleRoutine routine) {
  Toolkit::Current().Idle = routine ? routine : &EmptyIdleRoutine;
}

namespace {

// Whether a key taken is one for this reader.
bool Wanted(KeyCode key, bool text) {
  if (key == KeyNone) return false;
  if (key == KeyPaste) return text;
  if (key != KeyMouse) return true;
  const Toolkit& tk = Toolkit::Current();
  const MouseEvent& e = Toolkit::TheConsole().LastMouse();
  return tk.MouseInput && tk.MouseArea.Contains(e.X, e.Y);
}

KeyCode Read(bool text) {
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
      if (Wanted(key, text)) return key;
    }
  }
}

}  // namespace

KeyCode ReadKey() {
  return Read(false);
}

KeyCode ReadTextKey() {
  return Read(true);
}

const std::string& LastPaste() {
  return Toolkit::TheConsole().LastPaste();
}

const MouseEvent& LastMouse() {
  return Toolkit::TheConsole().LastMouse();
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

void SetMouseInputMode(int mode) {
  Toolkit::Current().MouseInput = mode != 0;
}

}  // namespace KeyboardInput

void Delay(int ms) {
  Console& console = Toolkit::TheConsole();
  if (console.WaitForKey(0)) return;  // a key ends the pause; the frame waits for the last one
  Toolkit::Present();
  console.WaitForKey(ms);
}

}  // namespace vornis

namespace vornis::MouseService {

void LimitMouseArea(int x1, int y1, int x2, int y2) {
  Toolkit::Current().MouseArea = {x1, y1, x2, y2};
}

}  // namespace vornis::MouseService
