#include "cli/printable.h"

#include <cstdint>
#include <cstdio>

#include "common/cp437_glyphs.h"
#include "common/utf8.h"

namespace vornis {
namespace {

bool NeedsEscape(char32_t ch) {
  return IsUnsafeInOutput(ch) || ch == U'\\';
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x",
                  static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    out += text;
  }
}

}  // namespace

std::string PrintableName(std::string_view nameBytes) {
  std::string out;
  out.reserve(nameBytes.size());
  while (!nameBytes.empty()) {
    const Utf8Decoded d = DecodeUtf8(nameBytes);
    const std::size_t length = d.Length == 0 ? 1 : d.Length;
    const std::string_view piece = nameBytes.substr(0, length);
    if (d.Length == 0 || NeedsEscape(d.Ch))
      AppendEscaped(out, piece);
    else
      out += piece;
    nameBytes.remove_prefix(length);
  }
  return out;
}

std::string JsonWithoutControls(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  while (!json.empty()) {
    const Utf8Decoded d = DecodeUtf8(json);
    const std::size_t length = d.Length == 0 ? 1 : d.Length;
    // C0 controls stand in strings only escaped already; the ones left are the layout's.
    if (d.Length != 0 && (d.Ch == 0x7F || (d.Ch >= 0x80 && IsUnsafeInOutput(d.Ch)))) {
      char text[8];
      std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(d.Ch));
      out += text;
    } else {
      out += json.substr(0, length);
    }
    json.remove_prefix(length);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) AppendUtf8(out, Cp437Glyphs[static_cast<std::uint8_t>(c)]);
  return out;
}

}  // namespace vornis
