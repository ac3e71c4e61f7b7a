#pragma once
// The wait of a window that any key closes, the mouse included: a click on its close icon or
// anywhere outside it closes it too; other clicks and the wheel do nothing.

#include "common/key_code.h"

namespace vornis {

class ToolkitWindow;

// Returns the key that closed the window (KeyMouse for a click).
KeyCode WaitForAnyKey(const ToolkitWindow& window);

}  // namespace vornis
