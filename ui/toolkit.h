#pragma once
// The toolkit's global state: the screen, the console it is presented on, and the writing area.

#include "ui/console.h"
#include "ui/screen.h"

namespace vornis::Toolkit {

// The console the toolkit presents on and reads keys from. Must be set before any key is read.
void SetConsole(Console* console);
Console& TheConsole();

Screen& TheScreen();

// Presents the screen on the console.
void Present();

// Back to the state of a fresh start: blank screen in 0x07, no window, whole-screen writing
// area, empty idle routine, colour display test, colour look. For tests and start-up.
void Reset();

}  // namespace vornis::Toolkit
