#pragma once
// The in-memory 80 x 25 text screen. Every toolkit operation writes here; a console presents
// it. Positions are (column, row) counted from 1.

#include <array>
#include <cstdint>
#include <string>

#include "common/utf8.h"  // AppendUtf8, which the screen's users write its text with

namespace vornis {

constexpr int ScreenWidth = 80;
constexpr int ScreenHeight = 25;

// Marks the right half of a character two columns wide; the left half holds the character.
constexpr char32_t WideTail = 0x110000;

struct Cell {
  char32_t Ch = U' ';        // a Unicode glyph (code page 437 bytes are mapped on writing)
  std::uint8_t Attr = 0x07;  // background x 16 + foreground

  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen() { Clear(0x07); }
  // A copy counts as written everywhere (TakeWrittenRows).
  Screen(const Screen& other)
      : CursorX(other.CursorX),
        CursorY(other.CursorY),
        CursorVisible(other.CursorVisible),
        cells_(other.cells_) {}
  Screen& operator=(const Screen& other) {
    cells_ = other.cells_;
    CursorX = other.CursorX;
    CursorY = other.CursorY;
    CursorVisible = other.CursorVisible;
    written_ = AllRows;
    return *this;
  }

  // Any access that could write a cell counts as a write to its row.
  Cell& At(int x, int y) {
    written_ |= RowBit(y);
    return cells_[Index(x, y)];
  }
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }
  // The rows (bit y - 1 for row y) that may have been written since the last call, or since
  // the screen was made or copied into: all of them then. For the console that presents the
  // screen, which then compares only those rows with what it presented; a screen is presented
  // on one console.
  std::uint32_t TakeWrittenRows() const {
    const std::uint32_t rows = written_;
    written_ = 0;
    return rows;
  }
  static bool Contains(int x, int y) {
    return x >= 1 && x <= ScreenWidth && y >= 1 && y <= ScreenHeight;
  }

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
    return a.cells_ == b.cells_ && a.CursorX == b.CursorX && a.CursorY == b.CursorY &&
           a.CursorVisible == b.CursorVisible;
  }

 private:
  static constexpr std::uint32_t AllRows = (1u << ScreenHeight) - 1;
  static std::uint32_t RowBit(int y) { return 1u << static_cast<unsigned>((y - 1) & 31); }
  static std::size_t Index(int x, int y) {
    return static_cast<std::size_t>((y - 1) * ScreenWidth + (x - 1));
  }
  std::array<Cell, ScreenWidth * ScreenHeight> cells_{};
  mutable std::uint32_t written_ = AllRows;
};

}  // namespace vornis
