#include "cart/checksum.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornis {
namespace {

std::uint16_t Weighted(std::uint64_t sum, std::uint64_t times) {
  return static_cast<std::uint16_t>((sum & 0xFFFF) * (times & 0xFFFF));
}

// The plain sum of n bytes. Kept in locals, not in the object, so the compiler knows no byte
// written can change it; on x86-64 sixteen bytes at a time go through the instruction that
// adds up the bytes of a register (psadbw), into four accumulators so the additions overlap.
std::uint64_t SumBytes(const std::uint8_t* p, std::size_t n) {
  std::uint64_t total = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
  for (; n >= 64; p += 64, n -= 64) {
    const auto* v = reinterpret_cast<const __m128i*>(p);
    a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_loadu_si128(v), zero));
    a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_loadu_si128(v + 1), zero));
    a2 = _mm_add_epi64(a2, _mm_sad_epu8(_mm_loadu_si128(v + 2), zero));
    a3 = _mm_add_epi64(a3, _mm_sad_epu8(_mm_loadu_si128(v + 3), zero));
  }
  const __m128i all = _mm_add_epi64(_mm_add_epi64(a0, a1), _mm_add_epi64(a2, a3));
  alignas(16) std::uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
  total = lanes[0] + lanes[1];
#endif
  // Elsewhere, and for the last bytes: eight lanes of 32 bits the compiler can widen, in
  // blocks small enough that no lane overflows.
  while (n > 0) {
    const std::size_t block = std::min<std::size_t>(n, std::size_t{1} << 20);
    std::uint32_t lane = 0;
    for (std::size_t i = 0; i < block; ++i) lane += p[i];
    total += lane;
    p += block;
    n -= block;
  }
  return total;
}

}  // namespace

// The image is cut into stretches that follow each other and cover it once, each with how many
// times the console's view counts it: the image's length bytes are counted as filling `fill`
// bytes (a power of two, not less than length), its largest power-of-two part once per doubling
// up to fill, the rest mirrored the same way into a part of that power's size.
CartChecksumSum::CartChecksumSum(std::int64_t length) {
  if (length <= 0) return;
  auto whole = static_cast<std::uint64_t>(length);
  std::uint64_t fill = std::bit_ceil(whole);
  std::uint64_t times = 1;
  std::int64_t start = 0;
  while (whole > 0) {
    const std::uint64_t part = std::bit_floor(whole);
    if (part == whole) {
      parts_[count_++] = {start, static_cast<std::int64_t>(part), times * (fill / part)};
      break;
    }
    // part < whole < fill, so fill is 2 x part: the first part once (times the doublings
    // already made), the rest mirrored into the second part.
    times *= fill / (2 * part);
    parts_[count_++] = {start, static_cast<std::int64_t>(part), times};
    start += static_cast<std::int64_t>(part);
    whole -= part;
    fill = part;
  }
}

void CartChecksumSum::Add(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty() && part_ < count_) {
    const Stretch& s = parts_[part_];
    const auto take = static_cast<std::size_t>(
        std::min<std::int64_t>(s.Start + s.Length - pos_, static_cast<std::int64_t>(bytes.size())));
    partSum_ += SumBytes(bytes.data(), take);
    bytes = bytes.subspan(take);
    pos_ += static_cast<std::int64_t>(take);
    if (pos_ == s.Start + s.Length) {
      total_ = static_cast<std::uint16_t>(total_ + Weighted(partSum_, s.Times));
      partSum_ = 0;
      ++part_;
    }
  }
}

std::uint16_t CartChecksumSum::Sum() const {
  if (part_ == count_) return total_;
  return static_cast<std::uint16_t>(total_ + Weighted(partSum_, parts_[part_].Times));
}

std::uint16_t CartChecksum(std::span<const std::uint8_t> image) {
  CartChecksumSum sum(static_cast<std::int64_t>(image.size()));
  sum.Add(image);
  return sum.Sum();
}

}  // namespace vornis
