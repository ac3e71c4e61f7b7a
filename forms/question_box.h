#pragma once
// A titled box of lines with a row of buttons, in the message box's look, sized to its lines
// and centred on the screen: a question that needs an answer. Enter presses the focused
// button, a button's hot-key letter (either case) presses it from anywhere, Tab, Shift+Tab and
// the arrows move between them, and Esc ends it without an answer. The cells it covered come
// back.

#include <string>
#include <string_view>
#include <vector>

#include "ui/screen_writer.h"

namespace vornis {

class QuestionBox {
 public:
  QuestionBox(FrameStyle frameStyle, std::u32string title);
  // An empty text gives a blank line.
  void AddLine(std::u32string text);
  void AddLine(std::string_view cp437Text);
  // A button, its hot key between tildes; buttons stand left to right in the order added.
  void AddButton(std::string_view cp437Label);
  // The button that has the focus when the box opens; the first unless set.
  void SetFocus(int button) { focus_ = button; }
  // Shows the box and waits: the index of the button pressed, or -1 for Esc.
  int Run();

 private:
  FrameStyle style_;
  std::u32string title_;
  std::vector<std::u32string> lines_;
  std::vector<std::string> buttons_;
  int focus_ = 0;
};

}  // namespace vornis
