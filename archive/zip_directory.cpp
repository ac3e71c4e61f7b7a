#include "archive/zip_directory.h"

#include <algorithm>

#include "archive/zip_end_record.h"
#include "archive/zip_extra.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

// The directory is read in pieces of this size.
constexpr std::size_t DirectoryReach = std::size_t{1} << 20;

// The mode libarchive gives an entry from the system that made it and its attributes: a Unix
// mode as it stands, an MS-DOS directory bit, nothing for any other system.
std::uint16_t ModeOf(unsigned char system, std::uint32_t attributes) {
  if (system == 3) return static_cast<std::uint16_t>(attributes >> 16);
  if (system == 0) {
    std::uint16_t mode = (attributes & 0x10) != 0 ? (TypeDirectory | 0775) : (TypeRegular | 0664);
    // The read-only bit: libarchive masks the type away with the write permissions.
    if ((attributes & 0x01) != 0) mode &= 0555;
    return mode;
  }
  return 0;
}

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> ReadZipDirectory(FileWindow& file) {
  const std::optional<ZipEnd> end = FindZipEnd(file);
  if (!end) return std::nullopt;
  if (end->Directory > end->Record) return std::nullopt;
  std::vector<ZipDirectoryEntry> entries;
  // Room for what the directory's bytes can hold, up to a point: past it the vector grows only
  // with the entries actually read.
  entries.reserve(static_cast<std::size_t>(std::min<std::int64_t>(
      (end->Record - end->Directory) / static_cast<std::int64_t>(CentralHeaderSize),
      std::int64_t{1} << 17)));
  std::int64_t pos = end->Directory;
  for (;;) {
    // The directory runs to the first end record, whatever the end record says it holds, and
    // ends where the end record starts at the latest.
    if (pos > end->Record) return std::nullopt;
    const unsigned char* p = file.At(pos, 4, DirectoryReach);
    if (p == nullptr) return std::nullopt;
    if (IsEndRecord(p) || IsZip64EndRecord(p)) break;
    if (!IsCentralHeader(p)) return std::nullopt;
    if (end->Record - pos < static_cast<std::int64_t>(CentralHeaderSize)) return std::nullopt;
    p = file.At(pos, CentralHeaderSize, DirectoryReach);
    if (p == nullptr) return std::nullopt;
    const std::size_t nameLength = Le16(p + 28), extraLength = Le16(p + 30);
    const std::size_t length = CentralHeaderSize + nameLength + extraLength + Le16(p + 32);
    if (end->Record - pos < static_cast<std::int64_t>(length)) return std::nullopt;
    p = file.At(pos, length, DirectoryReach);
    if (p == nullptr) return std::nullopt;
    ZipSizes sizes{Le32(p + 24), Le32(p + 20), Le32(p + 42)};
    const ExtraFacts extra =
        ReadExtraFields(p + CentralHeaderSize + nameLength, extraLength, sizes);
    if (extra.Verdict != ExtraVerdict::Read) return std::nullopt;
    entries.push_back(ZipDirectoryEntry{sizes.Header, sizes.Packed, sizes.Size, Le32(p + 16),
                                        ModeOf(p[5], Le32(p + 38))});
    pos += static_cast<std::int64_t>(length);
  }
  const auto byHeader = [](const ZipDirectoryEntry& a, const ZipDirectoryEntry& b) {
    return a.Header < b.Header;
  };
  if (!std::is_sorted(entries.begin(), entries.end(), byHeader))
    std::sort(entries.begin(), entries.end(), byHeader);
  // libarchive keeps one entry of a local header that two name; which one is its own affair.
  const auto same = [](const ZipDirectoryEntry& a, const ZipDirectoryEntry& b) {
    return a.Header == b.Header;
  };
  if (std::adjacent_find(entries.begin(), entries.end(), same) != entries.end())
    return std::nullopt;
  return entries;
}

}  // namespace vornis
