#include "archive/zip_end_record.h"

#include <algorithm>

#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

// libarchive looks no further back than this.
constexpr std::int64_t EndSearch = 16 * 1024;
// nor takes a zip64 end record longer than this.
constexpr std::uint64_t Zip64EndLimit = 16384;

// The last "PK\5\6" at which a whole end record fits, searched backwards as libarchive does;
// -1 when there is none.
std::int64_t LastEndRecord(const unsigned char* h, std::int64_t tail) {
  for (std::int64_t i = tail - static_cast<std::int64_t>(EndRecordSize); i >= 0;) {
    switch (h[i]) {
      case 'P':
        if (IsEndRecord(h + i)) return i;
        i -= 4;
        break;
      case 'K':
        i -= 1;
        break;
      case 5:
        i -= 2;
        break;
      case 6:
        i -= 3;
        break;
      default:
        i -= 4;
        break;
    }
  }
  return -1;
}

// The directory's start from a zip64 locator and the record it points to, checked as libarchive
// checks them; nothing when libarchive would not use them.
std::optional<std::int64_t> Zip64Directory(FileWindow& file, const unsigned char* locator) {
  if (Le32(locator + 4) != 0 || Le32(locator + 16) != 1) return std::nullopt;
  const std::uint64_t at = Le64(locator + 8);
  if (at > static_cast<std::uint64_t>(file.Size())) return std::nullopt;
  const auto pos = static_cast<std::int64_t>(at);
  const unsigned char* r = file.At(pos, Zip64EndRecordSize);
  if (r == nullptr) return std::nullopt;
  const std::uint64_t stated = Le64(r + 4);
  if (stated > Zip64EndLimit || stated + 12 < Zip64EndRecordSize) return std::nullopt;
  r = file.At(pos, static_cast<std::size_t>(stated + 12));
  if (r == nullptr) return std::nullopt;
  if (Le32(r + 16) != 0 || Le32(r + 20) != 0 || Le64(r + 24) != Le64(r + 32)) return std::nullopt;
  // libarchive does not look at the signature; a record without one is left to it.
  if (!IsZip64EndRecord(r)) return std::nullopt;
  const std::uint64_t directory = Le64(r + 48);
  if (directory >= static_cast<std::uint64_t>(file.Size())) return std::nullopt;
  return static_cast<std::int64_t>(directory);
}

}  // namespace

std::optional<ZipEnd> FindZipEnd(FileWindow& file) {
  const std::int64_t size = file.Size();
  if (size < static_cast<std::int64_t>(EndRecordSize)) return std::nullopt;
  const std::int64_t tail = std::min(EndSearch, size);
  const std::int64_t tailStart = size - tail;
  const unsigned char* h = file.At(tailStart, static_cast<std::size_t>(tail));
  if (h == nullptr) return std::nullopt;
  const std::int64_t i = LastEndRecord(h, tail);
  // At the very start of the window libarchive's search may or may not look (its versions
  // differ): such a file is left to it.
  if (i <= 0) return std::nullopt;
  const unsigned char* e = h + i;
  const std::int64_t record = tailStart + i;
  if (i >= static_cast<std::int64_t>(Zip64LocatorSize) && IsZip64Locator(e - Zip64LocatorSize)) {
    // The locator's record, when libarchive takes it, overrides the 32-bit fields; one it
    // does not take leaves a file too odd to settle here.
    const std::optional<std::int64_t> directory = Zip64Directory(file, e - Zip64LocatorSize);
    if (!directory) return std::nullopt;
    return ZipEnd{*directory, record};
  }
  const std::uint16_t disk = Le16(e + 4);
  const std::uint32_t directorySize = Le32(e + 12);
  const std::uint32_t directoryStart = Le32(e + 16);
  if (disk != 0 || Le16(e + 6) != disk || Le16(e + 10) != Le16(e + 8)) return std::nullopt;
  // The directory must end where the end record starts: libarchive's versions look for it
  // from its stated start or from the end record back, which then agree.
  const std::uint64_t end = std::uint64_t{directoryStart} + directorySize;
  if (end != static_cast<std::uint64_t>(record)) return std::nullopt;
  return ZipEnd{directoryStart, record};
}

}  // namespace vornis
