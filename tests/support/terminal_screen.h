#pragma once
// A terminal emulator's view of a program: the bytes the program writes go in, and out come the
// cells, colours, cursor and modes a user would see. Built on libvterm, with its alternate screen
// on, so a program that leaves it shows the main screen again as a real terminal would.
// Positions are (column, row), both counted from 1, as everywhere in the program.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace vornis::test {

// The keys a test presses; TerminalScreen encodes them as the emulator would, in its current
// modes (cursor keys in application mode after the program switches the keypad on, ...).
enum class Key {
  Enter,
  Escape,
  Tab,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

enum Mod : unsigned { NoMod = 0, Shift = 1, Alt = 2, Ctrl = 4 };

struct TermCell {
  std::u32string Chars;  // empty for a cell that holds nothing (never written, or erased)
  int Width = 1;         // 2 for the first cell of a wide character
  int Fg = -1;           // palette index, -1 for the emulator's default colour
  int Bg = -1;
  bool Bold = false;
  bool Underline = false;
  bool Reverse = false;
  bool Blink = false;

  // The character as one code point; a blank for an empty cell.
  char32_t Glyph() const { return Chars.empty() ? U' ' : Chars[0]; }
};

// The DOS colour (0-15) drawn as palette index i, or -1 when i is not one of the 16.
int DosColour(int paletteIndex);
// The cell's colours as a DOS attribute (background x 16 + foreground); -1 when either colour is
// the default or not one of the DOS colours, or the background is bright.
int DosAttr(const TermCell& cell);

class TerminalScreen {
 public:
  TerminalScreen(int cols, int rows);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Where the emulator's own replies (key sequences, answers to queries) go.
  void SetReplySink(std::function<void(std::string_view)> sink);

  void Feed(std::string_view bytes);
  void Press(Key key, unsigned mods = NoMod);
  void Type(char32_t c, unsigned mods = NoMod);
  // A mouse button pressed and let go on a cell (1 left, 3 right; 4 and 5 the wheel up and
  // down), reported as the emulator reports it in the modes the program set, if any.
  void Click(int col, int row, int button = 1);
  void Resize(int cols, int rows);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  TermCell At(int col, int row) const;
  // The characters of len cells from (col, row), UTF-8; the second cell of a wide character adds
  // nothing, an empty cell adds a blank.
  std::string Text(int col, int row, int len) const;
  std::string RowText(int row) const { return Text(1, row, cols_); }
  // Every row, with a column ruler and the cursor and modes, for failure messages.
  std::string Dump() const;

  int CursorCol() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return altScreen_; }
  const std::string& Title() const { return title_; }
  const std::string& IconName() const { return iconName_; }
  int MouseMode() const { return mouse_; }        // 0: no mouse reporting
  static constexpr int MouseDrags = 2;            // presses, releases and drags reported
  bool ReverseVideo() const { return reverse_; }  // the whole screen in reverse (DECSCNM)
  int Bells() const { return bells_; }

  // The emulator itself, for a test that drives it by libvterm's own key codes or reads its
  // cells as libvterm keeps them.
  ::VTerm* Emulator() const { return vt_; }

 private:
  struct Callbacks;
  int cols_;
  int rows_;
  ::VTerm* vt_ = nullptr;
  ::VTermScreen* screen_ = nullptr;
  std::function<void(std::string_view)> sink_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool reverse_ = false;
  std::string title_;
  std::string iconName_;
  int mouse_ = 0;
  int bells_ = 0;
};

std::string Utf8(std::u32string_view text);

}  // namespace vornis::test
