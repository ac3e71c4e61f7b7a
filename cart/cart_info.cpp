#include "cart/cart_info.h"

namespace vornis {

CartInfoRecord CartInfo;

const std::array<const char*, 3> RomTypeNames = {"ROM only", "ROM & RAM", "ROM & Battery RAM"};

}  // namespace vornis
