#include "ui/any_key.h"

#include "ui/keyboard_input.h"
#include "ui/toolkit_window.h"

namespace vornis {

KeyCode WaitForAnyKey(const ToolkitWindow& window) {
  for (;;) {
    const KeyCode key = KeyboardInput::ReadKey();
    if (key == KeyNone) continue;
    if (key != KeyMouse) return key;
    const MouseEvent& e = KeyboardInput::LastMouse();
    if (e.Action != MouseAction::Press) continue;
    if (!window.Outer().Contains(e.X, e.Y) || window.OnCloseIcon(e.X, e.Y)) return key;
  }
}

}  // namespace vornis
