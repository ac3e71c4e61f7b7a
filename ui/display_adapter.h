#pragma once
// The display: the in-memory screen and the console it is presented on, and whether colour is
// shown on it.

#include "ui/console.h"
#include "ui/screen.h"

namespace vornis {

// One toolkit's display (Installed by the Toolkit).
struct DisplayState {
  Console& TheConsole;
  Screen TheScreen;
  // SetMonochromeMode(true) in force.
  bool ForcedMonochrome = false;
};

namespace DisplayAdapter {

Console& TheConsole();
Screen& TheScreen();
// Presents the screen on the console.
void Present();

// False when the console cannot show colour, or after SetMonochromeMode(true).
bool IsColourDisplay();
void SetMonochromeMode(bool on);

}  // namespace DisplayAdapter
}  // namespace vornis
