#include "db/image_hashes.h"

#include <nettle/sha1.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <tuple>

namespace vornis {
namespace {

// zlib takes at most a uInt at a time.
uLong AddCrc(uLong crc, const std::uint8_t* bytes, std::size_t n) {
  while (n > 0) {
    const std::size_t step = std::min<std::size_t>(n, std::numeric_limits<uInt>::max());
    crc = ::crc32(crc, bytes, static_cast<uInt>(step));
    bytes += step;
    n -= step;
  }
  return crc;
}

void AddSha1(sha1_ctx& ctx, const std::uint8_t* bytes, std::size_t n) {
  sha1_update(&ctx, n, bytes);
}

struct Sha1Pair {
  Sha1Pair() { sha1_init(&Ctx); }
  sha1_ctx Ctx{};
};

// CRC-32 and SHA-1 of one stream of bytes.
class Pair {
 public:
  Pair() { sha1_init(&sha1_); }

  void Add(const std::uint8_t* bytes, std::size_t n) {
    size_ += static_cast<std::int64_t>(n);
    crc_ = AddCrc(crc_, bytes, n);
    AddSha1(sha1_, bytes, n);
  }

  Hashes Take() {
    Hashes h;
    h.Size = size_;
    h.Crc32 = static_cast<std::uint32_t>(crc_);
    sha1_digest(&sha1_, h.Sha1.size(), h.Sha1.data());
    return h;
  }

 private:
  std::int64_t size_ = 0;
  uLong crc_ = ::crc32(0L, Z_NULL, 0);
  sha1_ctx sha1_{};
};

}  // namespace

// The image cut at every range's ends: each byte's CRC-32 is taken once, in its segment, and
// the image's and each range's CRC-32 are put together from the segments' (crc32_combine), so
// ranges that overlap or repeat the image cost no second CRC.
struct Segment {
  std::int64_t Start = 0;
  std::int64_t Length = 0;
  uLong Crc = ::crc32(0L, Z_NULL, 0);
};

struct ImageHasher::State {
  HashPlan Plan;
  sha1_ctx ImageSha1{};
  Pair Whole;
  std::vector<Sha1Pair> RangeSha1s;
  std::vector<Segment> Segments;  // the last one runs to the end of the image
  std::size_t Current = 0;
  std::int64_t Position = 0;  // in the image
};

ImageHasher::ImageHasher(HashPlan plan) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.Plan = std::move(plan);
  sha1_init(&s.ImageSha1);
  if (s.Plan.RangeSha1) s.RangeSha1s.resize(s.Plan.Ranges.size());
  std::vector<std::int64_t> cuts{0};
  for (const ByteRange& r : s.Plan.Ranges) {
    cuts.push_back(r.Offset);
    cuts.push_back(r.Offset + r.Size);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (std::size_t i = 0; i < cuts.size(); ++i)
    s.Segments.push_back(
        Segment{cuts[i], i + 1 < cuts.size() ? cuts[i + 1] - cuts[i] : -1, ::crc32(0L, Z_NULL, 0)});
}

ImageHasher::~ImageHasher() = default;

void ImageHasher::FeedHeader(std::span<const std::uint8_t> bytes) {
  if (state_->Plan.WholeFile) state_->Whole.Add(bytes.data(), bytes.size());
}

void ImageHasher::Feed(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  AddSha1(s.ImageSha1, bytes.data(), bytes.size());
  if (s.Plan.WholeFile) s.Whole.Add(bytes.data(), bytes.size());
  const std::int64_t begin = s.Position;
  const std::int64_t end = begin + static_cast<std::int64_t>(bytes.size());
  for (std::int64_t at = begin; at < end;) {
    Segment& seg = s.Segments[s.Current];
    const std::int64_t segEnd = seg.Length < 0 ? end : std::min(end, seg.Start + seg.Length);
    const auto n = static_cast<std::size_t>(segEnd - at);
    seg.Crc = AddCrc(seg.Crc, bytes.data() + (at - begin), n);
    at = segEnd;
    if (seg.Length >= 0 && at == seg.Start + seg.Length) ++s.Current;
  }
  for (std::size_t i = 0; i < s.RangeSha1s.size(); ++i) {
    const ByteRange& r = s.Plan.Ranges[i];
    const std::int64_t from = std::max(begin, r.Offset);
    const std::int64_t to = std::min(end, r.Offset + r.Size);
    if (from < to)
      AddSha1(s.RangeSha1s[i].Ctx, bytes.data() + (from - begin),
              static_cast<std::size_t>(to - from));
  }
  s.Position = end;
}

ImageHashes ImageHasher::Finish() {
  State& s = *state_;
  ImageHashes out;
  // The segments read, in order, make the image; a range is the run of segments it spans.
  out.Image.Size = s.Position;
  // The first segment starts the image: nothing to combine it with.
  uLong crc = s.Segments.front().Crc;
  for (std::size_t i = 1; i < s.Segments.size(); ++i) {
    const Segment& seg = s.Segments[i];
    const std::int64_t length = std::clamp<std::int64_t>(
        (seg.Length < 0 ? s.Position : std::min(s.Position, seg.Start + seg.Length)) - seg.Start, 0,
        s.Position);
    crc = ::crc32_combine(crc, seg.Crc, static_cast<z_off_t>(length));
  }
  out.Image.Crc32 = static_cast<std::uint32_t>(crc);
  sha1_digest(&s.ImageSha1, out.Image.Sha1.size(), out.Image.Sha1.data());
  out.HasWhole = s.Plan.WholeFile;
  if (out.HasWhole) out.Whole = s.Whole.Take();
  out.Ranges = s.Plan.Ranges;
  for (std::size_t i = 0; i < s.Plan.Ranges.size(); ++i) {
    const ByteRange& r = s.Plan.Ranges[i];
    Hashes h;
    // Only what the image held of it: a range past the end is shorter, and so never agrees.
    h.Size = std::clamp<std::int64_t>(s.Position - r.Offset, 0, r.Size);
    uLong rc = ::crc32(0L, Z_NULL, 0);
    for (const Segment& seg : s.Segments) {
      if (seg.Start < r.Offset || seg.Start >= r.Offset + r.Size) continue;
      const std::int64_t length =
          std::clamp<std::int64_t>(std::min(s.Position, r.Offset + r.Size) - seg.Start, 0,
                                   seg.Length < 0 ? s.Position : seg.Length);
      rc = ::crc32_combine(rc, seg.Crc, static_cast<z_off_t>(length));
    }
    h.Crc32 = static_cast<std::uint32_t>(rc);
    if (s.Plan.RangeSha1) sha1_digest(&s.RangeSha1s[i].Ctx, h.Sha1.size(), h.Sha1.data());
    out.RangeHashes.push_back(h);
    out.RangeSha1Known.push_back(s.Plan.RangeSha1);
  }
  return out;
}

void ImageHashes::SetRangeSha1(const ByteRange& range, const Sha1Digest& sha1) {
  const auto at = std::lower_bound(Ranges.begin(), Ranges.end(), range);
  if (at == Ranges.end() || *at != range) return;
  const auto i = static_cast<std::size_t>(at - Ranges.begin());
  RangeHashes[i].Sha1 = sha1;
  RangeSha1Known[i] = true;
}

struct Sha1Stream::State {
  sha1_ctx Ctx{};
};

Sha1Stream::Sha1Stream() : state_(std::make_unique<State>()) {
  sha1_init(&state_->Ctx);
}

Sha1Stream::~Sha1Stream() = default;

void Sha1Stream::Add(std::span<const std::uint8_t> bytes) {
  AddSha1(state_->Ctx, bytes.data(), bytes.size());
}

Sha1Digest Sha1Stream::Digest() {
  Sha1Digest d{};
  sha1_digest(&state_->Ctx, d.size(), d.data());
  return d;
}

std::string Sha1Text(const Sha1Digest& digest) {
  static constexpr char Digits[] = "0123456789abcdef";
  char text[2 * std::tuple_size_v<Sha1Digest>];
  for (std::size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = Digits[digest[i] >> 4];
    text[2 * i + 1] = Digits[digest[i] & 15];
  }
  return std::string(text, sizeof text);
}

std::string Crc32Text(std::uint32_t crc) {
  static constexpr char Digits[] = "0123456789abcdef";
  char text[8];
  for (int i = 7; i >= 0; --i, crc >>= 4) text[i] = Digits[crc & 15];
  return std::string(text, sizeof text);
}

}  // namespace vornis
