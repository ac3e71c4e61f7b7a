#pragma once
// A titled box of lines with one OK button, sized to its longest line and its button and
// centred on the screen. Enter on the button, its hot-key letter in either case, or Esc closes
// it; the cells it covered come back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen_writer.h"

namespace vornis {

class MessageBox {
 public:
  MessageBox(FrameStyle frameStyle, std::u32string title);
  MessageBox(FrameStyle frameStyle, std::string_view cp437Title);
  // An empty text gives a blank line.
  void AddLine(std::u32string text);
  void AddLine(std::string_view cp437Text);
  // The button's label with the hot key between tildes; "  ~O~K  " unless set.
  void SetButton(std::string_view cp437Label);
  // Shows the box, waits until it is closed, takes it off the screen.
  void Run();

 private:
  FrameStyle style_;
  std::u32string title_;
  std::vector<std::u32string> lines_;
  std::string button_ = "  ~O~K  ";
};

}  // namespace vornis
