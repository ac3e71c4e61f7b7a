#pragma once
// A pseudo-terminal with a terminal emulator on its far end: the console under test writes to
// the slave side, the emulator reads the master side and keeps the screen a user would see.

#include <string>
#include <string_view>

#include <vterm.h>

#include "tests/support/terminal_screen.h"

namespace vornis::test {

class PtyTerminal {
 public:
  PtyTerminal(int rows, int cols);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // The end the program uses, for both input and output.
  int Slave() const { return slave_; }

  // Runs everything the program has written so far through the emulator.
  void Pump();
  // Sends the bytes a terminal sends for this key.
  void Press(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void PressChar(char32_t ch, VTermModifier mod = VTERM_MOD_NONE);
  // Sends bytes as the terminal would (a paste's marks, a reply), as they are.
  void SendRaw(std::string_view bytes);
  // New window size on both ends (the program learns of it by SIGWINCH).
  void Resize(int rows, int cols);

  // 0-based, as the emulator counts.
  VTermScreenCell CellAt(int row, int col) const;
  std::string RowText(int row) const { return screen_.RowText(row + 1); }
  // The emulator's view, for failure messages (TerminalScreen::Dump).
  const TerminalScreen& Screen() const { return screen_; }

  // Everything the program wrote.
  const std::string& Output() const { return output_; }
  // The emulator's modes as of the last Pump.
  bool AltScreen = false;
  bool CursorVisible = true;
  std::string Title;  // window title and icon name
  int Bells = 0;

 private:
  int master_ = -1;
  int slave_ = -1;
  TerminalScreen screen_;
  std::string output_;
};

}  // namespace vornis::test
