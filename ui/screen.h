#pragma once
// The in-memory text screen: 80 x 25 cells as designed, or as large as the terminal it is
// presented on (never smaller). Every toolkit operation writes here; a console presents it.
// Positions are (column, row) counted from 1.

#include <cstdint>
#include <string>
#include <vector>

#include "common/utf8.h"  // AppendUtf8, which the screen's users write its text with

namespace vornis {

// The design's screen, and the least the program draws on.
constexpr int DesignWidth = 80;
constexpr int DesignHeight = 25;

// Marks the right half of a character two columns wide; the left half holds the character.
constexpr char32_t WideTail = 0x110000;

struct Cell {
  char32_t Ch = U' ';        // a Unicode glyph (code page 437 bytes are mapped on writing)
  std::uint8_t Attr = 0x07;  // background x 16 + foreground

  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen() : Screen(DesignWidth, DesignHeight) {}
  Screen(int width, int height) { Resize(width, height); }
  // A copy counts as written everywhere (RowWritten).
  Screen(const Screen& other)
      : CursorX(other.CursorX),
        CursorY(other.CursorY),
        CursorVisible(other.CursorVisible),
        width_(other.width_),
        height_(other.height_),
        cells_(other.cells_),
        written_(static_cast<std::size_t>(other.height_), 1) {}
  Screen& operator=(const Screen& other) {
    width_ = other.width_;
    height_ = other.height_;
    cells_ = other.cells_;
    CursorX = other.CursorX;
    CursorY = other.CursorY;
    CursorVisible = other.CursorVisible;
    written_.assign(static_cast<std::size_t>(height_), 1);
    return *this;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size, at least the design's: every cell blank in 0x07, the cursor kept inside.
  void Resize(int width, int height);

  // Any access that could write a cell counts as a write to its row.
  Cell& At(int x, int y) {
    written_[static_cast<std::size_t>(y - 1)] = 1;
    return cells_[Index(x, y)];
  }
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }
  // Whether row y may have been written since the last ForgetWrites, or since the screen was
  // made, resized or copied into: all of them then. For the console that presents the screen,
  // which then compares only those rows with what it presented; a screen is presented on one
  // console.
  bool RowWritten(int y) const { return written_[static_cast<std::size_t>(y - 1)] != 0; }
  void ForgetWrites() const { written_.assign(written_.size(), 0); }
  bool Contains(int x, int y) const { return x >= 1 && x <= width_ && y >= 1 && y <= height_; }

  void Clear(std::uint8_t attr);

  int CursorX = 1;
  int CursorY = 1;
  bool CursorVisible = true;

  // Row y as UTF-8 (wide tails left out), for tests and diagnostics.
  std::string RowText(int y) const;
  // RowText of columns x1..x2 of row y.
  std::string Text(int x1, int x2, int y) const;
  // All rows, one line each.
  std::string Dump() const;

  friend bool operator==(const Screen& a, const Screen& b) {
    return a.width_ == b.width_ && a.cells_ == b.cells_ && a.CursorX == b.CursorX &&
           a.CursorY == b.CursorY && a.CursorVisible == b.CursorVisible;
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>((y - 1) * width_ + (x - 1));
  }
  int width_ = DesignWidth;
  int height_ = DesignHeight;
  std::vector<Cell> cells_;
  mutable std::vector<char> written_;
};

}  // namespace vornis
