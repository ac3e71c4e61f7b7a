#pragma once
// Moving and resizing the browser's window by keyboard, one cell per arrow key, never leaving
// the move area.

#include "common/key_code.h"
#include "ui/screen_writer.h"

namespace vornis {

// The smallest window that still shows one column of names, a rule and the message line.
constexpr int MinBrowserWidth = 17;
constexpr int MinBrowserHeight = 5;

// The frame moved one cell by an arrow key, kept inside area; any other key leaves it.
Rect MovedFrame(const Rect& frame, const Rect& area, KeyCode key);
// The frame's bottom-right corner moved one cell by an arrow key (Right and Down grow it, Left
// and Up shrink it), kept inside area and no smaller than the minimum.
Rect ResizedFrame(const Rect& frame, const Rect& area, KeyCode key);

}  // namespace vornis
