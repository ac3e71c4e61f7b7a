#pragma once
// Code page 437: the character set the program speaks. Every byte has a glyph, the control
// range included, so no byte of ours can ever become a control character on a terminal.

#include <cstdint>
#include <string>
#include <string_view>

namespace vornis {

char32_t Cp437Glyph(std::uint8_t byte);
// The byte whose glyph is ch, or -1 when no byte has that glyph.
int Cp437Byte(char32_t ch);
// Glyphs of a code page 437 byte string, one cell each.
std::u32string Cp437(std::string_view bytes);

}  // namespace vornis
