#pragma once
// One mouse report as the toolkit sees it: what was done, and on which cell of the screen.

namespace vornis {

enum class MouseAction {
  Press,      // a button went down
  WheelUp,    // the wheel turned away from the user
  WheelDown,  // the wheel turned towards the user
};

struct MouseEvent {
  MouseAction Action = MouseAction::Press;
  int Button = 1;       // 1 left, 2 middle, 3 right; for presses
  int X = 0, Y = 0;     // the screen's cell, columns and rows from 1
  bool Double = false;  // a second left press on the same cell soon after the first
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

}  // namespace vornis
