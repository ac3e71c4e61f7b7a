#include "ui/screen.h"

namespace vornis {

void Screen::Clear(std::uint8_t attr) {
  for (Cell& c : cells_) c = Cell{U' ', attr};
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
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
