#pragma once
// The bytes that bring the terminal from what it shows to what it must show: cursor moves,
// video modes and colours, and characters, collected in one buffer that the session writes
// with one write. The painter keeps where the cursor is and which look (modes and colours) is
// in force, so a move or a look goes out only when it changes, and then in the fewest bytes
// the terminal offers: cup, home, hpa, vpa, cuf, cub1, cr, cud1 for a move; for the colours
// setaf and setab, both in one SGR where both are ECMA-48 SGR sequences.
//
// Nothing here decides what a cell shows (ShowCell) nor which look an attribute has (StyleOf);
// the session hands the painter safe characters and looks.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/terminfo_caps.h"

namespace vornis {

// Video modes and terminal colours; -1 is the terminal's own colour.
struct TermLook {
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;
  int Fg = -1;
  int Bg = -1;

  friend bool operator==(const TermLook&, const TermLook&) = default;
};

class Painter {
 public:
  // The capabilities outlive the painter. The colours are set with setaf and setab, else with
  // setf and setb; CanColour says whether there is either.
  explicit Painter(const TerminfoCaps& caps);
  bool CanColour() const { return canColour_; }

  void SetSize(int rows, int cols);
  // The terminal may have been changed behind the painter's back: neither the cursor's place
  // nor the look in force is known any more.
  void Forget();

  // Where the cursor is (0-based); -1 when that is not known, as after a character in the last
  // column, where terminals differ.
  int Row() const { return row_; }
  int Col() const { return col_; }
  // The look in force; meaningful only when known.
  const TermLook& Look() const { return look_; }
  bool LookKnown() const { return lookKnown_; }

  // Bytes the shortest move from the cursor to (row, col) takes; 0 when it is there.
  std::size_t MoveCost(int row, int col);
  void MoveTo(int row, int col);
  void SetLook(const TermLook& look);
  // One character of width (1 or 2) columns at the cursor, in the look in force. Never the
  // terminal's bottom right cell on a terminal with automatic margins, where writing may scroll
  // it: the session has other ways there (PutAtLowerRight).
  void Put(char32_t ch, int width);
  // The character of the terminal's bottom right cell, and the one left of it, which the
  // insert-character way writes again; with neither way (rmam and smam, or an insert) the cell
  // is left as it is and false returned.
  bool PutAtLowerRight(char32_t ch, int width, const TermLook& look, char32_t before,
                       const TermLook& beforeLook);
  // Whether Erase can stand for blanks in this look: erased cells take the background colour
  // in force (bce) or the terminal's own, and no video mode.
  bool CanErase(const TermLook& look) const;
  // Bytes of erasing n cells from the cursor (ech), which leaves the cursor where it is.
  std::size_t EraseCost(int n) const;
  void Erase(int n);
  // Whether terminal lines can be moved up or down within some rows (ScrollLines).
  bool CanScroll() const;
  // Lines first..last (0-based terminal rows) move by n rows, up for n > 0, down for n < 0;
  // the |n| lines they leave come in blank, in the look in force, and the terminal's lines
  // outside first..last stay where they are. The cursor's place is not known afterwards.
  void ScrollLines(int first, int last, int n);
  // Bytes that change neither the cursor's place nor the look (modes, delete-character).
  void Raw(std::string_view bytes) { out_ += bytes; }
  // After bytes that leave the cursor at (row, col), or somewhere not known (-1, -1).
  void CursorAt(int row, int col) {
    row_ = row;
    col_ = col;
  }
  // After bytes that leave the look not known (sgr0 of another program, a continue), or normal
  // (sgr0 among them).
  void LookUnknown() { lookKnown_ = false; }
  void LookNormal() {
    look_ = TermLook{};
    lookKnown_ = true;
  }

  // Everything since the last Clear, for one write.
  const std::string& Bytes() const { return out_; }
  void Clear() { out_.clear(); }

 private:
  enum class Move { None, Cup, Home, Hpa, Vpa, Cuf, Cuf1, Cub1, Cr, Cud1, CrCud1 };
  // The cheapest move and its bytes.
  Move Best(int row, int col, std::size_t& cost);
  void AppendCup(int row, int col);
  void AppendHpa(int col);
  void AppendVpa(int row);
  void AppendCuf(int n);
  // A parameterised string with one parameter (dl, il): its ECMA-48 form or tiparm's.
  void AppendCount(const std::string& cap, char final, int n);

  const TerminfoCaps& caps_;
  bool canColour_ = false;
  // Capabilities in the ECMA-48 forms every terminal of today has are formatted here, not by
  // tiparm, which takes thousands of instructions a call.
  bool cupAnsi_ = false;
  bool hpaAnsi_ = false;
  bool vpaAnsi_ = false;
  bool cufAnsi_ = false;
  bool echAnsi_ = false;
  // setaf/setab (or setf/setb) of the 16 colours, and their SGR parameters when the sequence
  // is ESC [ parameters m, so that two can go in one.
  std::array<std::string, 16> fg_{}, bg_{}, fgParam_{}, bgParam_{};

  int rows_ = 0;
  int cols_ = 0;
  int row_ = -1;
  int col_ = -1;
  TermLook look_;
  bool lookKnown_ = false;
  std::string out_;
};

// Decimal digits of n (n >= 0) appended to out.
void AppendDecimal(std::string& out, int n);

}  // namespace vornis
