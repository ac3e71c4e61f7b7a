#include "ui/keyboard_input.h"

#include <chrono>
#include <utility>

#include "common/program_exit.h"
#include "ui/display_adapter.h"
#include "ui/installed.h"
#include "ui/mouse_service.h"

namespace vornis {
namespace {

KeyboardState& State() {
  return Installed<KeyboardState>::Get();
}

// One step of the background work; false when there was none to do.
bool RunBackgroundStep() {
  KeyboardState& t = State();
  if (!t.Background) return false;
  if (!t.Background()) t.Background = nullptr;
  return true;
}

}  // namespace

namespace KeyboardInput {

void EmptyIdleRoutine() {}

void InstallIdleRoutine(IdleRoutine routine) {
  State().Idle = routine ? routine : &EmptyIdleRoutine;
}

namespace {

// Whether a key taken is one for this reader.
bool Wanted(KeyCode key, bool text, bool resize) {
  if (key == KeyNone) return false;
  if (key == KeyPaste) return text;
  if (key == KeyResize) return resize;
  if (key != KeyMouse) return true;
  const KeyboardState& tk = State();
  const MouseEvent& e = DisplayAdapter::TheConsole().LastMouse();
  return tk.MouseInput && tk.MouseArea.Contains(e.X, e.Y);
}

KeyCode Read(bool text, bool resize) {
  KeyboardState& t = State();
  Console& console = DisplayAdapter::TheConsole();
  for (;;) {
    t.Idle();
    if (!t.KeysAside.empty()) {
      const KeyCode key = t.KeysAside.front();
      t.KeysAside.pop_front();
      if (key == KeyCtrlC) throw CtrlBreakEnd();
      if (Wanted(key, text, resize)) return key;
      continue;
    }
    // Keys already typed are taken without a frame each: the screen is presented once no
    // input is left. With nothing to do between tests, the test may as well wait: an idle
    // program then sleeps in the terminal's input wait instead of spinning.
    bool ready = console.WaitForKey(0);
    if (!ready) {
      DisplayAdapter::Present();
      const bool noIdle = t.Idle == &EmptyIdleRoutine;
      // An idle routine pauses in Delay, which does the background work itself.
      if (noIdle && RunBackgroundStep()) continue;
      ready = noIdle && console.WaitForKey(-1);
    }
    if (ready) {
      const KeyCode key = console.TakeKey();
      if (key == KeyCtrlC) throw CtrlBreakEnd();
      if (Wanted(key, text, resize)) return key;
    }
  }
}

}  // namespace

KeyCode ReadKey() {
  return Read(false, false);
}

KeyCode ReadTextKey() {
  return Read(true, false);
}

KeyCode ReadKeyOrResize() {
  return Read(false, true);
}

const std::string& LastPaste() {
  return DisplayAdapter::TheConsole().LastPaste();
}

const MouseEvent& LastMouse() {
  return DisplayAdapter::TheConsole().LastMouse();
}

bool TakeWaitingCtrlC() {
  KeyboardState& t = State();
  Console& console = DisplayAdapter::TheConsole();
  bool ctrlC = false;
  for (const KeyCode key : std::exchange(t.KeysAside, {})) ctrlC = ctrlC || key == KeyCtrlC;
  while (console.WaitForKey(0)) {
    const KeyCode key = console.TakeKey();
    if (key == KeyCtrlC) ctrlC = true;
  }
  return ctrlC;
}

bool CtrlCWaiting() {
  KeyboardState& t = State();
  Console& console = DisplayAdapter::TheConsole();
  while (console.WaitForKey(0)) {
    const KeyCode key = console.TakeKey();
    // A mouse report is only good while the console still holds its place: it is dropped.
    if (key != KeyNone && key != KeyMouse) t.KeysAside.push_back(key);
  }
  for (const KeyCode key : t.KeysAside)
    if (key == KeyCtrlC) return true;
  return false;
}

void FlushKeys() {
  State().KeysAside.clear();
  DisplayAdapter::TheConsole().FlushInput();
}

void SetBackgroundWork(std::function<bool()> step) {
  State().Background = std::move(step);
}

void SetMouseInputMode(int mode) {
  State().MouseInput = mode != 0;
}

}  // namespace KeyboardInput

void Delay(int ms) {
  KeyboardState& t = State();
  Console& console = DisplayAdapter::TheConsole();
  // A key ends the pause; the frame waits for the last one.
  if (!t.KeysAside.empty() || console.WaitForKey(0)) return;
  DisplayAdapter::Present();
  if (t.Background) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (RunBackgroundStep()) {
      if (console.WaitForKey(0)) return;
      if (Clock::now() >= end) return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    ms = static_cast<int>(left);
  }
  console.WaitForKey(ms);
}

}  // namespace vornis

namespace vornis::MouseService {

void LimitMouseArea(int x1, int y1, int x2, int y2) {
  State().MouseArea = {x1, y1, x2, y2};
}

}  // namespace vornis::MouseService
