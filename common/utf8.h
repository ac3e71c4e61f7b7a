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

// UTF-8 encoding of one code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace vornis
