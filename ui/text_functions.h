#pragma once
// The toolkit's text functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace vornis {

// Decimal digits, with a minus sign when negative.
std::string FormatDecimal(std::int64_t n);
// Upper-case hexadecimal digits without leading zeros; the empty text for 0.
std::string FormatHex(std::uint32_t n);
// Exactly width characters: text right-aligned in a field of fill, or its first width
// characters when it is longer.
std::string RightAlignPad(std::string_view text, int width, char fill);

}  // namespace vornis
