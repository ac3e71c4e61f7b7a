#include "archive/zip_extra.h"

#include <algorithm>
#include <limits>

#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

constexpr std::uint16_t Zip64Field = 0x0001;
constexpr std::uint16_t ExtendedTimeField = 0x5455;  // "UT"
constexpr std::uint16_t OldUnixField = 0x5855;       // "UX"
constexpr std::uint16_t AttributesField = 0x6c78;    // "xl": the kind, from the local header
constexpr std::uint16_t UnicodePathField = 0x7075;   // "up": another name
constexpr std::uint16_t AesField = 0x9901;

// One 0xFFFFFFFF value replaced by the next eight bytes of a zip64 field; false when they are
// missing or too large, which libarchive takes for a damaged record.
bool TakeZip64(std::int64_t& value, const unsigned char*& p, std::size_t& left) {
  if (value != Zip64Marker) return true;
  if (left < 8) return false;
  const std::uint64_t v = Le64(p);
  if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  value = static_cast<std::int64_t>(v);
  p += 8;
  left -= 8;
  return true;
}

}  // namespace

ExtraFacts ReadExtraFields(const unsigned char* p, std::size_t n, ZipSizes& sizes) {
  ExtraFacts facts;
  if (n == 0) return facts;
  if (n < 4) {
    // A few bytes of padding are taken when they are all zero.
    if (!std::all_of(p, p + n, [](unsigned char c) { return c == 0; }))
      facts.Verdict = ExtraVerdict::Fault;
    return facts;
  }
  std::size_t at = 0;
  while (at + 4 <= n) {
    const std::uint16_t id = Le16(p + at);
    std::size_t left = Le16(p + at + 2);
    at += 4;
    if (left > n - at) {
      facts.Verdict = ExtraVerdict::Fault;
      return facts;
    }
    const unsigned char* d = p + at;
    at += left;
    switch (id) {
      case Zip64Field:
        if (!TakeZip64(sizes.Size, d, left) || !TakeZip64(sizes.Packed, d, left) ||
            !TakeZip64(sizes.Header, d, left)) {
          facts.Verdict = ExtraVerdict::Fault;
          return facts;
        }
        break;
      case ExtendedTimeField:
        if (left == 0) {
          facts.Verdict = ExtraVerdict::Fault;
          return facts;
        }
        // The flags, then the modification time when its bit is set and it is all there,
        // unsigned as libarchive reads it.
        if ((d[0] & 1) != 0 && left >= 5) facts.Time = Le32(d + 1);
        break;
      case OldUnixField:
        if (left >= 8) facts.Time = Le32(d + 4);
        break;
      case AesField:
        if (left < 6) {
          facts.Verdict = ExtraVerdict::Fault;
          return facts;
        }
        break;
      case AttributesField:
      case UnicodePathField:
        facts.Verdict = ExtraVerdict::NotHandled;
        return facts;
      default:
        break;
    }
  }
  return facts;
}

}  // namespace vornis
