/*
 * Turns a mouse event over the browser's window into a cursor change and tells the caller what
 * came of it.
 */
#include "browser/browser_mouse.h"

namespace vornis {

ListClick ApplyClick(const MouseEvent& e, const Rect& window, const BrowserLayout& layout,
                     BrowserCursor& cursor) {
  if (!window.Contains(e.X, e.Y)) return ListClick::Nothing;
  if (e.Action != MouseAction::Press) {
    cursor.Scroll(e.Action == MouseAction::WheelUp ? -WheelRows : WheelRows);
    return ListClick::Moved;
  }
  if (e.Button != 1) return ListClick::Nothing;
  const std::optional<std::size_t> at = EntryAt(layout, cursor, cursor.Count, e.X, e.Y);
  if (!at) return ListClick::Nothing;
  // Compared before Select overwrites Current, so a double click enters only an entry that was
  // already highlighted.
  const bool again = *at == cursor.Current;
  cursor.Select(*at);
  return e.Double && again ? ListClick::Enter : ListClick::Moved;
}

}  // namespace vornis
