#pragma once
// What a click or a turn of the wheel does in the file browser's list.

#include "browser/browser_cursor.h"
#include "browser/browser_view.h"
#include "ui/mouse_event.h"

namespace vornis {

enum class ListClick {
  Nothing,  // outside the list, or on no entry: ignored
  Moved,    // the highlight or the view moved
  Enter,    // a double click on an entry: as Enter on it
};

// The wheel scrolls by this many rows.
constexpr long WheelRows = 3;

// A left press on an entry highlights it, a double click on it is Enter; the wheel anywhere in
// the window scrolls. Anything else, and anything outside `window`, does nothing.
ListClick ApplyClick(const MouseEvent& e, const Rect& window, const BrowserLayout& layout,
                     BrowserCursor& cursor);

}  // namespace vornis
