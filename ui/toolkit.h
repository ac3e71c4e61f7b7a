#pragma once
// The toolkit's state in one object: the screen, the console it is presented on and keys are
// read from, the writing areas, the idle routine, the monochrome switch and the look in force.
//
// The program makes one in main, a test one for each case. While it lives it is the current
// toolkit, the one every toolkit function (WriteTextAt, ReadKey, ...) works on, so those
// functions take no context. Only the toolkit's own services touch the state below.

#include <deque>
#include <functional>
#include <vector>

#include "ui/console.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/screen_writer.h"

namespace vornis {

class Toolkit {
 public:
  // A fresh start: blank screen in 0x07, no window, whole-screen writing area, empty idle
  // routine, the display test of the console, the look it selects. Becomes the current toolkit.
  explicit Toolkit(Console& console);
  // The toolkit current before this one is current again.
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // The current toolkit; the program stops with a message when there is none.
  static Toolkit& Current();
  static Console& TheConsole();
  static Screen& TheScreen();
  // Presents the screen on the console.
  static void Present();

  // The open windows' interiors, innermost last (ScreenWriter).
  std::vector<Rect> WritingAreas;
  // UseScreenCoordinates(true) in force (ScreenWriter).
  bool ScreenCoordinates = false;
  // Called before every test for a key (KeyboardInput).
  IdleRoutine Idle = &KeyboardInput::EmptyIdleRoutine;
  // Work done a step at a time while no key waits (KeyboardInput); empty for none.
  std::function<bool()> Background;
  // Keys taken from the console while looking for a Ctrl+C, still to be read (KeyboardInput).
  std::deque<KeyCode> KeysAside;
  // SetMonochromeMode(true) in force (DisplayAdapter).
  bool ForcedMonochrome = false;
  // The set of colours and keys in force (RestoreLookDefaults).
  const LookSettings* Look = &ColourLook();
  // Mouse reports taken (SetMouseInputMode) and the cells they count in (LimitMouseArea).
  bool MouseInput = true;
  Rect MouseArea{1, 1, ScreenWidth, ScreenHeight};

 private:
  Console& console_;
  Screen screen_;
  Toolkit* previous_;
};

}  // namespace vornis
