#include "ui/display_name.h"

#include <cstdint>
#include <cwchar>

#include "common/utf8.h"
#include "ui/cp437.h"
#include "ui/screen.h"

namespace vornis {
namespace {

constexpr char32_t Replacement = 0xFFFD;

}  // namespace

std::u32string DisplayName(std::string_view nameBytes) {
  std::u32string out;
  out.reserve(nameBytes.size());
  while (!nameBytes.empty()) {
    const Utf8Decoded d = DecodeUtf8(nameBytes);
    if (d.Length == 0) {
      // Not UTF-8: most likely a single-byte code page; show the byte as the PC would.
      out.push_back(Cp437Glyph(static_cast<std::uint8_t>(nameBytes[0])));
      nameBytes.remove_prefix(1);
      continue;
    }
    nameBytes.remove_prefix(d.Length);
    const char32_t ch = d.Ch;
    if (IsC0Control(ch)) {
      out.push_back(Cp437Glyph(static_cast<std::uint8_t>(ch)));
    } else if (IsC1OrBidiControl(ch)) {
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
