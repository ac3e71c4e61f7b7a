/*
 * Copies the candidate header blocks out of a plain image, lets ChooseHeaderPlace pick one, and
 * compares the checksum pair stored there with the image's own sum. An image too short for the
 * LoROM block gets the default result, with HasHeader false.
 */
#include "patch/cart_soundness.h"

#include <algorithm>

#include "cart/checksum.h"
#include "cart/header_place.h"

namespace vornis {
namespace {

bool BlockAt(std::span<const std::uint8_t> plain, std::int64_t at, HeaderBlock& block) {
  // The whole block must fit; otherwise block is left as it was.
  if (at + static_cast<std::int64_t>(HeaderBlockSize) > static_cast<std::int64_t>(plain.size()))
    return false;
  std::copy_n(plain.begin() + at, HeaderBlockSize, block.begin());
  return true;
}

}  // namespace

CartSoundness JudgeCart(std::span<const std::uint8_t> plain) {
  CartSoundness judged;
  HeaderBlock lo{}, hi{}, exHi{};
  if (!BlockAt(plain, LoRomHeaderAt, lo)) return judged;
  const bool hasHi = BlockAt(plain, HiRomHeaderAt, hi);
  const bool hasExHi = static_cast<std::int64_t>(plain.size()) > ExHiRomMinImage &&
                       BlockAt(plain, ExHiRomHeaderAt, exHi);
  judged.HasHeader = true;
  judged.Mapping = ChooseHeaderPlace(lo, hasHi ? &hi : nullptr, hasExHi ? &exHi : nullptr);
  const std::int64_t at = HeaderPlaceOf(judged.Mapping);
  const auto word = [&](std::size_t offset) {
    const auto i = static_cast<std::size_t>(at) + offset;
    // Stored low byte first: 0x34 then 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(plain[i] | plain[i + 1] << 8);
  };
  judged.Stored = word(ChecksumAt);
  judged.Complement = word(ComplementAt);
  judged.Computed = CartChecksum(plain);
  judged.Agrees = ChecksumAgrees(judged.Stored, judged.Complement, judged.Computed);
  return judged;
}

}  // namespace vornis
