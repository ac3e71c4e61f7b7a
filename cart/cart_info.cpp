#include "cart/cart_info.h"

namespace vornis {

const std::array<const char*, 3> RomTypeNames = {"ROM only", "ROM & RAM", "ROM & Battery RAM"};

}  // namespace vornis
