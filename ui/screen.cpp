#include "ui/screen.h"

namespace vornis {

void Screen::Clear(std::uint8_t attr) {
  for (Cell& c : cells_) c = Cell{U' ', attr};
  written_ = AllRows;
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
  return Text(1, ScreenWidth, y);
}

std::string Screen::Dump() const {
  std::string out;
  for (int y = 1; y <= ScreenHeight; ++y) {
    out += RowText(y);
    out.push_back('\n');
  }
  return out;
}

}  // namespace vornis
