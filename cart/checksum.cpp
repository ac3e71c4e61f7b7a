#include "cart/checksum.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <vector>

#include "common/read_at.h"

namespace vornis {
namespace {

std::uint16_t Weighted(std::uint64_t sum, std::uint64_t times) {
  return static_cast<std::uint16_t>((sum & 0xFFFF) * (times & 0xFFFF));
}

constexpr std::size_t ReadBuffer = 1 << 16;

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
    for (const std::uint8_t b : bytes.first(take)) partSum_ += b;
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

ChecksumRead CartChecksumOfFile(int fd, std::int64_t start, std::int64_t length) {
  ChecksumRead result;
  CartChecksumSum sum(length);
  std::vector<std::uint8_t> buffer(ReadBuffer);
  for (std::int64_t done = 0; done < length;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - done, ReadBuffer));
    const ssize_t got = ReadAt(fd, buffer.data(), want, start + done);
    if (got < 0) {
      result.Error = errno;
      return result;
    }
    if (got == 0) {
      result.Short = true;
      return result;
    }
    sum.Add(std::span(buffer).first(static_cast<std::size_t>(got)));
    done += got;
  }
  result.Sum = sum.Sum();
  return result;
}

}  // namespace vornis
