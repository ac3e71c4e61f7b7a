#include "cart/cart_info.h"

namespace vornis {

const std::array<const char*, 3> RomTypeNames = {"ROM only", "ROM & RAM", "ROM & Battery RAM"};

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
