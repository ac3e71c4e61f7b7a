#pragma once
// UTF-8 both ways, for names and texts that come from outside or go to a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace vornis {

// The code point of the well-formed UTF-8 sequence at the front of bytes and its length, or
// length 0 when the front byte does not start one. Overlong forms, surrogates and code points
// beyond U+10FFFF are not well-formed.
struct Utf8Decoded {
  char32_t Ch = 0;
  std::size_t Length = 0;
};
Utf8Decoded DecodeUtf8(std::string_view bytes);

// Code points that act on a terminal or on the order of what follows rather than show:
// C0 controls and DEL, C1 controls, and the bidirectional embeddings, overrides and isolates.
constexpr bool IsC0Control(char32_t ch) {
  return ch < 0x20 || ch == 0x7F;
}
constexpr bool IsC1OrBidiControl(char32_t ch) {
  return (ch >= 0x80 && ch <= 0x9F) || (ch >= 0x202A && ch <= 0x202E) ||
         (ch >= 0x2066 && ch <= 0x2069);
}

// Unicode's format characters (general category Cf, as of Unicode 15): invisible, they join,
// hide or reorder what stands beside them (zero-width spaces and joiners, the soft hyphen, the
// byte order mark, the direction marks, tags).
constexpr bool IsFormatCharacter(char32_t ch) {
  return ch == 0x00AD || (ch >= 0x0600 && ch <= 0x0605) || ch == 0x061C || ch == 0x06DD ||
         ch == 0x070F || ch == 0x0890 || ch == 0x0891 || ch == 0x08E2 || ch == 0x180E ||
         (ch >= 0x200B && ch <= 0x200F) || (ch >= 0x202A && ch <= 0x202E) ||
         (ch >= 0x2060 && ch <= 0x2064) || (ch >= 0x2066 && ch <= 0x206F) || ch == 0xFEFF ||
         (ch >= 0xFFF9 && ch <= 0xFFFB) || ch == 0x110BD || ch == 0x110CD ||
         (ch >= 0x13430 && ch <= 0x1343F) || (ch >= 0x1BCA0 && ch <= 0x1BCA3) ||
         (ch >= 0x1D173 && ch <= 0x1D17A) || ch == 0xE0001 || (ch >= 0xE0020 && ch <= 0xE007F);
}

// What a line of output must never carry raw, and a name from outside never hold: the above,
// every format character, and the line and paragraph separators, which some viewers act on.
constexpr bool IsUnsafeInOutput(char32_t ch) {
  return IsC0Control(ch) || IsC1OrBidiControl(ch) || IsFormatCharacter(ch) || ch == 0x2028 ||
         ch == 0x2029;
}

// UTF-8 encoding of one code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace vornis
