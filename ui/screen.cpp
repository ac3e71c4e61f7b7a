#include "ui/screen.h"

#include <algorithm>

namespace vornis {

void Screen::Resize(int width, int height) {
  width_ = std::max(width, DesignWidth);
  height_ = std::max(height, DesignHeight);
  cells_.assign(static_cast<std::size_t>(width_ * height_), Cell{});
  written_.assign(static_cast<std::size_t>(height_), 1);
  CursorX = std::clamp(CursorX, 1, width_);
  CursorY = std::clamp(CursorY, 1, height_);
}

void Screen::Clear(std::uint8_t attr) {
  for (Cell& c : cells_) c = Cell{U' ', attr};
  written_.assign(written_.size(), 1);
}

std::string Screen::Text(int x1, int x2, int y) const {
  std::string out;
  for (int x = x1; x <= x2; ++x) {
    char32_t ch = At(x, y).Ch;
    if (ch != WideTail) AppendUtf8(out, ch);
  }
  return out;
}

std::string Screen::RowText(int y) const {
  return Text(1, width_, y);
}

std::string Screen::Dump() const {
  std::string out;
  for (int y = 1; y <= height_; ++y) {
    out += RowText(y);
    out.push_back('\n');
  }
  return out;
}

}  // namespace vornis
