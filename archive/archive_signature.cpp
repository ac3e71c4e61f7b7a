#include "archive/archive_signature.h"

#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "archive/format_bids.h"

namespace vornis {
namespace {

using Bytes = std::span<const unsigned char>;

// The zip reader looks for its end record in the last 16 KiB; this looks further.
constexpr std::int64_t TailSize = 1 << 17;
constexpr std::size_t HeadSize = 4096;
constexpr std::int64_t IsoDescriptor = IsoDescriptorAt;
// A file up to this size is read whole; of a larger one the start, the ISO place and the end.
constexpr std::int64_t WholeSize = std::max<std::int64_t>(TailSize, IsoDescriptor + 5);

// A zip's end record ("PK\5\6") or its zip64 forms ("PK\6\6", "PK\6\7") at p.
bool IsZipEnd(const unsigned char* p) {
  return p[0] == 'P' && p[1] == 'K' &&
         ((p[2] == 5 && p[3] == 6) || (p[2] == 6 && (p[3] == 6 || p[3] == 7)));
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORNIS_WIDE_ZIP_END 1
// Sixty-four places at a time: where a 'P' stands with a 'K' after it, the pair every record
// starts with and rare in an image, the record is looked for; elsewhere no byte is looked at
// one by one. (A search for 'P' alone stops at every one of them, some hundred in 32 KiB.)
__attribute__((target("avx2"))) bool HoldsZipEndWide(Bytes b) {
  const unsigned char* p = b.data();
  const unsigned char* const end = b.data() + b.size();
  const __m256i letterP = _mm256_set1_epi8('P');
  const __m256i letterK = _mm256_set1_epi8('K');
  // The loads reach p + 65; a record starting in the block ends by p + 67.
  for (; end - p >= 64 + 3; p += 64) {
    const auto* v = reinterpret_cast<const __m256i*>(p);
    const auto* next = reinterpret_cast<const __m256i*>(p + 1);
    const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(v), letterP),
                                         _mm256_cmpeq_epi8(_mm256_loadu_si256(next), letterK));
    const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(v + 1), letterP),
                                          _mm256_cmpeq_epi8(_mm256_loadu_si256(next + 1), letterK));
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) continue;
    std::uint64_t pairs = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))}
                              << 32;
    for (; pairs != 0; pairs &= pairs - 1)
      if (IsZipEnd(p + __builtin_ctzll(pairs))) return true;
  }
  for (; end - p >= 4; ++p)
    if (IsZipEnd(p)) return true;
  return false;
}
#endif

// A zip's end record anywhere in b.
bool HoldsZipEnd(Bytes b) {
#ifdef VORNIS_WIDE_ZIP_END
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return HoldsZipEndWide(b);
#endif
  const unsigned char* p = b.data();
  const unsigned char* const end = b.data() + b.size();
  while (end - p >= 4) {
    p = static_cast<const unsigned char*>(
        std::memchr(p, 'P', static_cast<std::size_t>(end - p - 3)));
    if (p == nullptr) return false;
    if (IsZipEnd(p)) return true;
    ++p;
  }
  return false;
}

// Reads exactly n bytes at pos; false on a fault or a short read.
bool ReadAll(int fd, unsigned char* out, std::size_t n, std::int64_t pos) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(fd, out + got, n - got, static_cast<off_t>(pos + static_cast<std::int64_t>(got)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

bool MayBeArchive(int fd, std::int64_t size) {
  if (size <= 0) return false;
  // A small file is read whole; of a large one the start, the ISO place and the end.
  const std::int64_t whole = WholeSize;
  if (size <= whole) {
    const auto n = static_cast<std::size_t>(size);
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(n);
    if (!ReadAll(fd, buffer.get(), n, 0)) return true;
    const Bytes all(buffer.get(), n);
    if (SignatureAtStart(all) || TarReaderTakes(all) || HoldsZipEnd(all)) return true;
    return size >= IsoDescriptor + 5 && IsIsoMark(all.subspan(IsoDescriptor));
  }
  unsigned char head[HeadSize];
  if (!ReadAll(fd, head, sizeof head, 0)) return true;
  if (SignatureAtStart(head) || TarReaderTakes(head)) return true;
  unsigned char iso[5];
  if (!ReadAll(fd, iso, sizeof iso, IsoDescriptor)) return true;
  if (IsIsoMark(iso)) return true;
  const auto tail = std::make_unique_for_overwrite<unsigned char[]>(TailSize);
  if (!ReadAll(fd, tail.get(), TailSize, size - TailSize)) return true;
  return HoldsZipEnd(Bytes(tail.get(), TailSize));
}

static_assert(ArchiveSignatureScan::StartBytes == IsoDescriptor + 5);
static_assert(ArchiveSignatureScan::StartBytes >= HeadSize);

ArchiveSignatureScan::ArchiveSignatureScan(std::int64_t size)
    : size_(size), tailStart_(size <= WholeSize ? 0 : size - TailSize) {}

bool ArchiveSignatureScan::StartMayBe(std::span<const unsigned char> first) const {
  if (size_ <= 0) return false;
  // As MayBeArchive looks: the signatures and the tar header at the start (of the whole file,
  // or of its first 4 KiB: the same bytes), the ISO descriptor where the file holds it.
  const Bytes head = first.first(std::min<std::size_t>(first.size(), HeadSize));
  if (SignatureAtStart(head) || TarReaderTakes(head)) return true;
  return size_ >= IsoDescriptor + 5 &&
         first.size() >= static_cast<std::size_t>(IsoDescriptor + 5) &&
         IsIsoMark(first.subspan(static_cast<std::size_t>(IsoDescriptor)));
}

void ArchiveSignatureScan::Feed(std::int64_t pos, std::span<const unsigned char> bytes) {
  // Only the part from the tail's start to the size counts.
  const std::int64_t from = std::max(pos, tailStart_);
  const std::int64_t to = std::min(pos + static_cast<std::int64_t>(bytes.size()), size_);
  if (found_ || from >= to) return;
  const Bytes b =
      bytes.subspan(static_cast<std::size_t>(from - pos), static_cast<std::size_t>(to - from));
  // A record cut by the last feed's end: the bytes carried, then the first three of these.
  unsigned char seam[6];
  std::memcpy(seam, carry_, carried_);
  const std::size_t lead = std::min<std::size_t>(b.size(), 3);
  std::memcpy(seam + carried_, b.data(), lead);
  if (HoldsZipEnd(Bytes(seam, carried_ + lead)) || HoldsZipEnd(b)) {
    found_ = true;
    return;
  }
  // The last three bytes of all fed so far.
  if (b.size() >= 3) {
    std::memcpy(carry_, b.data() + b.size() - 3, 3);
    carried_ = 3;
  } else {
    const std::size_t keep = std::min<std::size_t>(carried_ + b.size(), 3);
    std::memcpy(carry_, seam + (carried_ + lead - keep), keep);
    carried_ = keep;
  }
}

}  // namespace vornis
