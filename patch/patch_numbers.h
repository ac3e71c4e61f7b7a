#pragma once
// What the BPS and UPS readers share: a cursor over the patch that never reads past the end it
// is given, their variable-length numbers, little-endian CRC-32s, and CRC-32 itself.
//
// A number is stored seven bits a byte, lowest first, the top bit marking the last byte, and
// one added at each further byte so that every value has one spelling only (the BPS
// description, byuu, public domain: "Variable-length number encoding"; UPS uses the same).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "patch/patch_fault.h"

namespace vornis {

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes);
// The CRC-32 of a followed by b, from a's CRC-32, b's and b's length, without the bytes.
std::uint32_t Crc32Combine(std::uint32_t a, std::uint32_t b, std::int64_t bLength);

class PatchCursor {
 public:
  // end: where the records stop (the footer starts), at most bytes.size().
  PatchCursor(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end)
      : bytes_(bytes), at_(at), end_(end) {}

  std::size_t At() const { return at_; }
  std::size_t Left() const { return end_ - at_; }
  bool AtEnd() const { return at_ >= end_; }

  // A number no larger than limit; a fault when it runs past the end, is spelt with more bytes
  // than any 64-bit value needs, or is larger than limit (what says what it is for).
  std::optional<PatchFault> Number(std::uint64_t limit, const char* what, std::uint64_t& value);
  // One byte; false at the end.
  bool Byte(std::uint8_t& value);
  // n bytes; false when fewer are left.
  bool Bytes(std::size_t n, std::span<const std::uint8_t>& out);

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_;
  std::size_t end_;
};

// The 32-bit little-endian value at at; bytes must hold at least at + 4 bytes.
std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at);

// The CRC-32s a BPS or a UPS ends with, little-endian: its source's, its target's, and its own
// over every byte before the last four, with whether its bytes hash to that.
struct StatedCrcs {
  std::uint32_t Source = 0;
  std::uint32_t Target = 0;
  std::uint32_t Patch = 0;
  bool PatchAgrees = false;
};
// patch must hold at least 12 bytes.
StatedCrcs ReadStatedCrcs(std::span<const std::uint8_t> patch);

// The stated CRC-32s into the facts a BPS or a UPS reader gives.
template <class Facts>
void TakeStatedCrcs(std::span<const std::uint8_t> patch, Facts& facts) {
  const StatedCrcs crcs = ReadStatedCrcs(patch);
  facts.SourceCrc = crcs.Source;
  facts.TargetCrc = crcs.Target;
  facts.PatchCrc = crcs.Patch;
  facts.PatchCrcAgrees = crcs.PatchAgrees;
}

// 8 upper-case hex digits, as patch tools print CRC-32s.
std::string Crc32Hex(std::uint32_t crc);

}  // namespace vornis
