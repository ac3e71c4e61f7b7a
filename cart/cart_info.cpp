#include "cart/cart_info.h"

namespace vornis {

const std::array<const char*, 3> RomTypeNames = {"ROM only", "ROM & RAM", "ROM & Battery RAM"};

std::string NotASizeText(std::uint8_t code) {
  if (code <= LargestRealSizeCode) return {};
  static const char Digits[] = "0123456789ABCDEF";
  return std::string("code 0x") + Digits[code >> 4] + Digits[code & 0xF] + " (not a size)";
}

const char* CartMappingName(CartMapping mapping) {
  switch (mapping) {
    case CartMapping::HiROM:
      return "HiROM";
    case CartMapping::ExHiROM:
      return "ExHiROM";
    default:
      return "LoROM";
  }
}

}  // namespace vornis
