#include "cart/probe.h"

#include "cart/cart_info.h"

namespace vornis {

// Placeholder until the probe lands.
bool ProbeImage(FileEntry) {
  CartInfo.FormatName = "Not an image";
  CartInfo.Format = FormatNotAnImage;
  return false;
}

std::string FindMaker(std::uint16_t) { return "Unknown Maker"; }

}  // namespace vornis
