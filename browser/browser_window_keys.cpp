/*
 * Works out the browser window's next frame from an arrow key, without touching the window itself.
 */
#include "browser/browser_window_keys.h"

namespace vornis {

Rect MovedFrame(const Rect& frame, const Rect& area, KeyCode key) {
  int dx = 0, dy = 0;
  if (key == KeyLeft) dx = -1;
  if (key == KeyRight) dx = 1;
  if (key == KeyUp) dy = -1;
  if (key == KeyDown) dy = 1;
  Rect r{frame.X1 + dx, frame.Y1 + dy, frame.X2 + dx, frame.Y2 + dy};
  // Each axis is checked on its own, and a step out of the area is undone by restoring both edges,
  // so the size never changes.
  if (r.X1 < area.X1 || r.X2 > area.X2) r.X1 = frame.X1, r.X2 = frame.X2;
  if (r.Y1 < area.Y1 || r.Y2 > area.Y2) r.Y1 = frame.Y1, r.Y2 = frame.Y2;
  return r;
}

Rect ResizedFrame(const Rect& frame, const Rect& area, KeyCode key) {
  Rect r = frame;
  if (key == KeyLeft && r.Width() > MinBrowserWidth) --r.X2;
  if (key == KeyRight && r.X2 < area.X2) ++r.X2;
  if (key == KeyUp && r.Height() > MinBrowserHeight) --r.Y2;
  if (key == KeyDown && r.Y2 < area.Y2) ++r.Y2;
  return r;
}

}  // namespace vornis
