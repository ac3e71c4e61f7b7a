#include "ui/text_functions.h"

namespace vornis {

std::string FormatDecimal(std::int64_t n) {
  return std::to_string(n);
}

std::string FormatHex(std::uint32_t n) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  while (n != 0) {
    out.insert(out.begin(), Digits[n & 0xF]);
    n >>= 4;
  }
  return out;
}

std::string RightAlignPad(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), fill) + std::string(text);
}

}  // namespace vornis
