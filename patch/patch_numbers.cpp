/*
 * Decodes the numbers and checksums that the BPS and UPS readers share. A PatchCursor moves
 * forward only, stops at the end it was built with, and reports a shortage as a fault or as false,
 * so a caller has to test a read before using its value. The checksum helpers work on whole spans
 * and rely on the caller for enough bytes.
 */
#include "patch/patch_numbers.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace vornis {

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t step = std::min<std::size_t>(bytes.size() - at, 1u << 30);
    crc = ::crc32(crc, bytes.data() + at, static_cast<uInt>(step));
    at += step;
  }
  return static_cast<std::uint32_t>(crc);
}

std::uint32_t Crc32Combine(std::uint32_t a, std::uint32_t b, std::int64_t bLength) {
  return static_cast<std::uint32_t>(::crc32_combine(a, b, static_cast<z_off_t>(bLength)));
}

std::optional<PatchFault> PatchCursor::Number(std::uint64_t limit, const char* what,
                                              std::uint64_t& value) {
  const std::size_t start = at_;
  std::uint64_t result = 0;
  std::uint64_t shift = 1;
  // Each byte gives seven bits at the weight in shift, and going on to another byte adds the new
  // weight once. So 0x80 is 0 in one byte, while 0x00 0x80 is 128: the first byte adds nothing,
  // shift becomes 128 and is added, and the second byte's seven bits are zero.
  for (int i = 0;; ++i) {
    // Ten bytes hold 70 bits: more than any length or offset here can use.
    if (i == 10)
      return PatchFault{std::string(what) + " is too large", static_cast<std::int64_t>(start)};
    if (at_ >= end_)
      return PatchFault{std::string("the patch ends inside ") + what,
                        static_cast<std::int64_t>(start)};
    const std::uint8_t b = bytes_[at_++];
    const std::uint64_t part = (b & 0x7Fu) * shift;
    // Dividing back shows whether the multiplication wrapped; the second test catches a sum that
    // would.
    if (part / shift != (b & 0x7Fu) || result > UINT64_MAX - part)
      return PatchFault{std::string(what) + " is too large", static_cast<std::int64_t>(start)};
    result += part;
    if (b & 0x80u) break;
    if (shift > (UINT64_MAX >> 7) || result > UINT64_MAX - (shift << 7))
      return PatchFault{std::string(what) + " is too large", static_cast<std::int64_t>(start)};
    shift <<= 7;
    result += shift;
  }
  if (result > limit)
    return PatchFault{std::string(what) + " is too large", static_cast<std::int64_t>(start)};
  // Written only on success: a fault leaves the caller's value as it was, though the cursor may
  // have moved.
  value = result;
  return std::nullopt;
}

bool PatchCursor::Byte(std::uint8_t& value) {
  if (at_ >= end_) return false;
  value = bytes_[at_++];
  return true;
}

bool PatchCursor::Bytes(std::size_t n, std::span<const std::uint8_t>& out) {
  // Compared with what is left, since at_ + n could wrap for a huge n; on false the cursor stays
  // put.
  if (n > end_ - at_) return false;
  out = bytes_.subspan(at_, n);
  at_ += n;
  return true;
}

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

StatedCrcs ReadStatedCrcs(std::span<const std::uint8_t> patch) {
  const std::size_t footer = patch.size() - 12;
  StatedCrcs crcs;
  crcs.Source = LittleEndian32(patch, footer);
  crcs.Target = LittleEndian32(patch, footer + 4);
  crcs.Patch = LittleEndian32(patch, footer + 8);
  crcs.PatchAgrees = Crc32Of(patch.first(footer + 8)) == crcs.Patch;
  return crcs;
}

std::string Crc32Hex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
  return text;
}

}  // namespace vornis
