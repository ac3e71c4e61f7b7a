#include "ui/cp437.h"

#include "common/cp437_glyphs.h"

namespace vornis {

char32_t Cp437Glyph(std::uint8_t byte) {
  return Cp437Glyphs[byte];
}

int Cp437Byte(char32_t ch) {
  // 0x00 and 0x20 share the blank; the blank answers as 0x20.
  if (ch == U' ') return 0x20;
  for (int b = 0; b < 256; ++b)
    if (Cp437Glyphs[static_cast<std::size_t>(b)] == ch) return b;
  return -1;
}

std::u32string Cp437(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(Cp437Glyphs[static_cast<std::uint8_t>(c)]);
  return out;
}

}  // namespace vornis
