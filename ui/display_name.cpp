#include "ui/display_name.h"

#include <cstdint>
#include <cwchar>

#include "ui/cp437.h"
#include "ui/screen.h"

namespace vornis {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// The code point of the well-formed UTF-8 sequence at the front of bytes and its length, or
// length 0 when the front byte does not start one. Overlong forms, surrogates and code points
// beyond U+10FFFF are not well-formed.
struct Decoded {
  char32_t Ch = 0;
  std::size_t Length = 0;
};

Decoded DecodeUtf8(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = at(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the range the second byte must lie in
  std::uint8_t high = 0xBF;
  char32_t ch = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    ch = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    ch = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    ch = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t b = at(i);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return {};
    ch = (ch << 6) | (b & 0x3Fu);
  }
  return {ch, length};
}

bool IsBidiControl(char32_t ch) {
  return (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}

}  // namespace

std::u32string DisplayName(std::string_view nameBytes) {
  std::u32string out;
  out.reserve(nameBytes.size());
  while (!nameBytes.empty()) {
    const Decoded d = DecodeUtf8(nameBytes);
    if (d.Length == 0) {
      // Not UTF-8: most likely a single-byte code page; show the byte as the PC would.
      out.push_back(Cp437Glyph(static_cast<std::uint8_t>(nameBytes[0])));
      nameBytes.remove_prefix(1);
      continue;
    }
    nameBytes.remove_prefix(d.Length);
    const char32_t ch = d.Ch;
    if (ch < 0x20 || ch == 0x7F) {
      out.push_back(Cp437Glyph(static_cast<std::uint8_t>(ch)));
    } else if ((ch >= 0x80 && ch <= 0x9F) || IsBidiControl(ch)) {
      out.push_back(Replacement);
    } else {
      switch (::wcwidth(static_cast<wchar_t>(ch))) {
        case 0:
          break;  // combining and other zero-width characters would shift the grid
        case 1:
          out.push_back(ch);
          break;
        case 2:
          out.push_back(ch);
          out.push_back(WideTail);
          break;
        default:
          out.push_back(Replacement);
          break;
      }
    }
  }
  return out;
}

}  // namespace vornis
