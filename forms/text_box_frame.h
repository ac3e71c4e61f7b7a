#pragma once
// The box a message or a question stands in: its lines, then one row of buttons with their
// shadows. It is as wide as the longest line, the buttons' row and the title need (within the
// screen), centred on the screen's area, in the look's box colours. While it lives the box is
// on the screen and writing goes to its interior; it is taken off when it ends, and the cursor
// and the screen-coordinates switch are as they were.

#include <string>
#include <vector>

#include "ui/saved_cursor.h"
#include "ui/toolkit_window.h"

namespace vornis {

class TextBoxFrame {
 public:
  // minInner: the interior's cells the buttons' row needs.
  TextBoxFrame(FrameStyle style, const std::u32string& title,
               const std::vector<std::u32string>& lines, int minInner);
  ~TextBoxFrame();
  TextBoxFrame(const TextBoxFrame&) = delete;
  TextBoxFrame& operator=(const TextBoxFrame&) = delete;

  int Inner() const { return inner_; }        // the interior's width
  int LineRows() const { return lineRows_; }  // the lines shown; the buttons' row is the next

 private:
  SavedCursor cursor_;
  ToolkitWindow window_;
  int inner_ = 0;
  int lineRows_ = 0;
  bool screenPositions_ = false;
};

}  // namespace vornis
