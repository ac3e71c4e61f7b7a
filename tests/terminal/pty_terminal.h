#pragma once
// A pseudo-terminal with a terminal emulator on its far end: the console under test writes to
// the slave side, the emulator reads the master side and keeps the screen a user would see.

#include <string>
#include <string_view>

#include <vterm.h>

namespace vornis::testing {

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
  // New window size on both ends (the program learns of it by SIGWINCH).
  void Resize(int rows, int cols);

  // 0-based, as the emulator counts.
  VTermScreenCell CellAt(int row, int col) const;
  std::string RowText(int row) const;

  // Everything the program wrote.
  const std::string& Output() const { return output_; }
  bool AltScreen = false;
  bool CursorVisible = true;
  std::string Title;
  int Bells = 0;

 private:
  static int OnProp(VTermProp prop, VTermValue* value, void* self);
  static int OnBell(void* self);
  static void OnKeyOutput(const char* bytes, std::size_t length, void* self);

  int master_ = -1;
  int slave_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
};

}  // namespace vornis::testing
