#pragma once
// The toolkit: one of each module's state, composed. The screen and the console it is presented
// on and keys are read from (DisplayAdapter), the writing areas (ScreenWriter), the keyboard and
// mouse (KeyboardInput, MouseService) and the look in force (LookSettings).
//
// The program makes one in main, a test one for each case. While it lives its states are the
// ones every toolkit function (WriteTextAt, ReadKey, ...) works on, so those functions take no
// context; each module reaches its own state (ui/installed.h), never the toolkit.

#include "ui/console.h"
#include "ui/display_adapter.h"
#include "ui/installed.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/screen_writer.h"

namespace vornis {

class Toolkit {
 public:
  // A fresh start: blank screen in 0x07, no window, whole-screen writing area, empty idle
  // routine, the display test of the console, the look it selects. In force until it ends; the
  // toolkit in force before it is again after.
  explicit Toolkit(Console& console);
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // Those of the toolkit in force; the program stops with a message when there is none.
  static Console& TheConsole() { return DisplayAdapter::TheConsole(); }
  static Screen& TheScreen() { return DisplayAdapter::TheScreen(); }
  // Presents the screen on the console.
  static void Present() { DisplayAdapter::Present(); }

 private:
  DisplayState display_;
  Installed<DisplayState> displayInForce_{display_};
  WriterState writer_;
  Installed<WriterState> writerInForce_{writer_};
  KeyboardState keyboard_;
  Installed<KeyboardState> keyboardInForce_{keyboard_};
  LookState look_;
  Installed<LookState> lookInForce_{look_};
};

}  // namespace vornis
