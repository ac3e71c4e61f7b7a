#pragma once
// The cursor's place and visibility, put back as they were when this goes out of scope: a box
// or dialog leaves the cursor as it found it, however it ends.

#include "ui/display_adapter.h"
#include "ui/screen.h"

namespace vornis {

class SavedCursor {
 public:
  SavedCursor()
      : x_(DisplayAdapter::TheScreen().CursorX),
        y_(DisplayAdapter::TheScreen().CursorY),
        visible_(DisplayAdapter::TheScreen().CursorVisible) {}
  ~SavedCursor() {
    Screen& s = DisplayAdapter::TheScreen();
    s.CursorX = x_;
    s.CursorY = y_;
    s.CursorVisible = visible_;
  }
  SavedCursor(const SavedCursor&) = delete;
  SavedCursor& operator=(const SavedCursor&) = delete;

 private:
  int x_, y_;
  bool visible_;
};

}  // namespace vornis
