#pragma once
// How a file name, which is bytes from outside, shows on the screen. Valid UTF-8 shows as
// itself; a byte that is not part of valid UTF-8 as its code page 437 glyph; a C0 control or
// DEL as the code page 437 glyph of its code; a C1 control and a bidirectional control as
// U+FFFD. A character two columns wide takes two cells (the glyph, then WideTail); zero-width
// characters are dropped. Nothing in the result can act on a terminal.

#include <string>
#include <string_view>

namespace vornis {

std::u32string DisplayName(std::string_view nameBytes);

}  // namespace vornis
