#pragma once
// Whether an image's cartridge header is sound: found at one of its places, with a checksum
// pair that agrees with the image's sum. What tells a patch applied at the right offsets from
// one applied 512 bytes off, and what the command line reports of a result.

#include <cstdint>
#include <span>

#include "cart/cart_info.h"

namespace vornis {

struct CartSoundness {
  bool HasHeader = false;  // the image is large enough to hold one
  CartMapping Mapping = CartMapping::LoROM;
  std::uint16_t Stored = 0;      // the checksum the header states
  std::uint16_t Complement = 0;  // and its complement
  std::uint16_t Computed = 0;    // what the image sums to
  bool Agrees = false;
};

// plain: the image without any copier header.
CartSoundness JudgeCart(std::span<const std::uint8_t> plain);

}  // namespace vornis
