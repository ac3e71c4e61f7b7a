#include "cart/interleave.h"

#include <algorithm>

namespace vornis {
namespace {

constexpr std::int64_t Pair = 2 * InterleaveBlockSize;

// The part of an image of length bytes that pos lies in: its start and length.
struct Part {
  std::int64_t Start;
  std::int64_t Length;
};

Part PartOf(std::int64_t pos, std::int64_t length) {
  if (length > InterleaveSplitAt && pos >= InterleaveSplitAt)
    return {InterleaveSplitAt, length - InterleaveSplitAt};
  return {0, std::min(length, InterleaveSplitAt)};
}

}  // namespace

bool CanInterleave(std::int64_t length) {
  if (length <= 0) return false;
  if (length <= InterleaveSplitAt) return length % Pair == 0;
  return (length - InterleaveSplitAt) % Pair == 0;
}

std::int64_t InterleavedPosOfPlain(std::int64_t plainPos, std::int64_t length) {
  const Part part = PartOf(plainPos, length);
  const std::int64_t n = part.Length / Pair;
  const std::int64_t local = plainPos - part.Start;
  const std::int64_t block = local / InterleaveBlockSize;
  const std::int64_t within = local % InterleaveBlockSize;
  const std::int64_t fileBlock = block % 2 == 0 ? n + block / 2 : block / 2;
  return part.Start + fileBlock * InterleaveBlockSize + within;
}

std::int64_t PlainPosOfInterleaved(std::int64_t filePos, std::int64_t length) {
  const Part part = PartOf(filePos, length);
  const std::int64_t n = part.Length / Pair;
  const std::int64_t local = filePos - part.Start;
  const std::int64_t block = local / InterleaveBlockSize;
  const std::int64_t within = local % InterleaveBlockSize;
  const std::int64_t plainBlock = block < n ? 2 * block + 1 : 2 * (block - n);
  return part.Start + plainBlock * InterleaveBlockSize + within;
}

PlainOrder::PlainOrder(std::int64_t length, bool interleaved)
    : length_(length), on_(interleaved && CanInterleave(length)) {}

void PlainOrder::Feed(std::span<const std::uint8_t> bytes, const Sink& sink) {
  while (!bytes.empty()) {
    if (!on_ || fed_ >= length_) {
      fed_ += static_cast<std::int64_t>(bytes.size());
      sink(bytes);
      return;
    }
    const Part part = PartOf(fed_, length_);
    const std::int64_t half = part.Length / 2;
    const std::int64_t local = fed_ - part.Start;
    if (local < half) {
      // The banks' upper halves: held until their lower halves come.
      if (held_.empty()) held_.reserve(static_cast<std::size_t>(half));
      const auto n = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), half - local));
      held_.insert(held_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      fed_ += static_cast<std::int64_t>(n);
      bytes = bytes.subspan(n);
      continue;
    }
    // A lower half (plain block 2i) goes out as it comes; at its end, the held upper half
    // (plain block 2i + 1) follows it.
    const std::int64_t inBlock = (local - half) % InterleaveBlockSize;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(bytes.size()), InterleaveBlockSize - inBlock));
    sink(bytes.first(n));
    fed_ += static_cast<std::int64_t>(n);
    bytes = bytes.subspan(n);
    if (inBlock + static_cast<std::int64_t>(n) == InterleaveBlockSize) {
      const std::int64_t i = (local - half) / InterleaveBlockSize;
      sink(std::span<const std::uint8_t>(held_).subspan(
          static_cast<std::size_t>(i * InterleaveBlockSize),
          static_cast<std::size_t>(InterleaveBlockSize)));
      if (fed_ == part.Start + part.Length) held_.clear();
    }
  }
}

}  // namespace vornis
