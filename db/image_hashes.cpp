#include "db/image_hashes.h"

#include <nettle/sha1.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vornis {
namespace {

// CRC-32 and SHA-1 of one stream of bytes.
class Pair {
 public:
  Pair() { ::sha1_init(&sha1_); }

  void Add(const std::uint8_t* bytes, std::size_t n) {
    size_ += static_cast<std::int64_t>(n);
    // zlib takes at most a uInt at a time.
    while (n > 0) {
      const std::size_t step = std::min<std::size_t>(n, std::numeric_limits<uInt>::max());
      crc_ = ::crc32(crc_, bytes, static_cast<uInt>(step));
      ::sha1_update(&sha1_, step, bytes);
      bytes += step;
      n -= step;
    }
  }

  Hashes Take() {
    Hashes h;
    h.Size = size_;
    h.Crc32 = static_cast<std::uint32_t>(crc_);
    ::sha1_digest(&sha1_, h.Sha1.size(), h.Sha1.data());
    return h;
  }

 private:
  std::int64_t size_ = 0;
  uLong crc_ = ::crc32(0L, Z_NULL, 0);
  sha1_ctx sha1_{};
};

}  // namespace

struct ImageHasher::State {
  HashPlan Plan;
  Pair Image;
  Pair Whole;
  std::vector<Pair> Ranges;
  std::int64_t Position = 0;  // in the image
};

ImageHasher::ImageHasher(HashPlan plan) : state_(std::make_unique<State>()) {
  state_->Plan = std::move(plan);
  state_->Ranges.resize(state_->Plan.Ranges.size());
}

ImageHasher::~ImageHasher() = default;

void ImageHasher::FeedHeader(std::span<const std::uint8_t> bytes) {
  if (state_->Plan.WholeFile) state_->Whole.Add(bytes.data(), bytes.size());
}

void ImageHasher::Feed(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  s.Image.Add(bytes.data(), bytes.size());
  if (s.Plan.WholeFile) s.Whole.Add(bytes.data(), bytes.size());
  const std::int64_t begin = s.Position;
  const std::int64_t end = begin + static_cast<std::int64_t>(bytes.size());
  for (std::size_t i = 0; i < s.Plan.Ranges.size(); ++i) {
    const ByteRange& r = s.Plan.Ranges[i];
    const std::int64_t from = std::max(begin, r.Offset);
    const std::int64_t to = std::min(end, r.Offset + r.Size);
    if (from < to)
      s.Ranges[i].Add(bytes.data() + (from - begin), static_cast<std::size_t>(to - from));
  }
  s.Position = end;
}

ImageHashes ImageHasher::Finish() {
  State& s = *state_;
  ImageHashes out;
  out.Image = s.Image.Take();
  out.HasWhole = s.Plan.WholeFile;
  if (out.HasWhole) out.Whole = s.Whole.Take();
  out.Ranges = s.Plan.Ranges;
  for (Pair& p : s.Ranges) out.RangeHashes.push_back(p.Take());
  return out;
}

std::string Sha1Text(const Sha1Digest& digest) {
  static const char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t b : digest) {
    text.push_back(Digits[b >> 4]);
    text.push_back(Digits[b & 15]);
  }
  return text;
}

std::string Crc32Text(std::uint32_t crc) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

}  // namespace vornis
