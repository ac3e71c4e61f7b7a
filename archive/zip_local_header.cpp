#include "archive/zip_local_header.h"

#include <algorithm>

#include "archive/zip_extra.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

// The stored name as libarchive's entry holds it in the C locale, into path; false when the
// entry has no name. Without the UTF-8 flag the bytes are taken as they are; with it they are
// converted to ASCII, which fails for any other byte and leaves the entry with no name.
bool PathOf(const unsigned char* name, std::size_t n, std::uint16_t flags, unsigned char system,
            std::string& path) {
  bool ascii = true, slash = false, backslash = false;
  std::size_t length = 0;
  for (; length < n && name[length] != 0; ++length) {
    const unsigned char c = name[length];
    ascii = ascii && c < 0x80;
    slash = slash || c == '/';
    backslash = backslash || c == '\\';
  }
  if (!ascii && (flags & FlagUtf8Name) != 0) {
    path.clear();
    return false;
  }
  path.assign(reinterpret_cast<const char*>(name), length);
  // A name from MS-DOS with "\" and no "/": libarchive makes every "\" a "/", where it can see
  // the name as wide characters, which in the C locale means ASCII.
  if (system == 0 && ascii && backslash && !slash)
    std::replace(path.begin(), path.end(), '\\', '/');
  return true;
}

}  // namespace

std::optional<ZipLocalEntry> ReadLocalHeader(FileWindow& file, const ZipDirectoryEntry& entry,
                                             std::string& path, DosTimeConverter* times,
                                             std::size_t reach) {
  const unsigned char* p = file.At(entry.Header, LocalHeaderSize, reach);
  if (p == nullptr || !IsLocalHeader(p)) return std::nullopt;
  const unsigned char system = p[5];
  const std::uint16_t flags = Le16(p + 6);
  const std::uint16_t method = Le16(p + 8);
  const std::uint32_t dos = Le32(p + 10);
  const std::uint32_t crc = Le32(p + 14);
  const std::size_t nameLength = Le16(p + 26), extraLength = Le16(p + 28);
  ZipSizes local{Le32(p + 22), Le32(p + 18), entry.Header};
  const std::uint16_t strong = FlagEncrypted | FlagStrongEncryption;
  // An encrypted central directory: libarchive stops at it.
  if ((flags & FlagDirectoryEncrypted) != 0 && (flags & strong) == strong) return std::nullopt;
  p = file.At(entry.Header, LocalHeaderSize + nameLength + extraLength, reach);
  if (p == nullptr) return std::nullopt;
  const ExtraFacts extra = ReadExtraFields(p + LocalHeaderSize + nameLength, extraLength, local);
  if (extra.Verdict != ExtraVerdict::Read) return std::nullopt;

  ZipLocalEntry e;
  const bool named = PathOf(p + LocalHeaderSize, nameLength, flags, system, path);
  // The kind: the directory's mode, a FIFO taken for a file (Info-ZIP stats its input pipe),
  // a name ending in "/" for a directory, no type at all for a file.
  std::uint16_t mode = entry.Mode;
  if ((mode & TypeMask) == TypeFifo)
    mode = static_cast<std::uint16_t>((mode & ~TypeMask) | TypeRegular);
  if ((mode & TypeMask) != TypeDirectory) {
    if (named && !path.empty() && path.back() == '/')
      mode = static_cast<std::uint16_t>((mode & ~TypeMask) | TypeDirectory);
    else if ((mode & TypeMask) == 0)
      mode |= TypeRegular;
  }
  if ((mode & TypeMask) == TypeSymlink) return std::nullopt;
  e.Regular = (mode & TypeMask) == TypeRegular;
  e.Encrypted = (flags & strong) != 0;
  e.Method = method & 0xFF;
  if (times != nullptr) e.Time = times->ToUnix(dos);
  if (extra.Time) e.Time = static_cast<std::time_t>(*extra.Time);
  // Where the local header has no value (zero, or a zip64 marker with no zip64 field), the
  // directory's.
  const auto missing = [](std::int64_t v) { return v == 0 || v == Zip64Marker; };
  e.Crc = crc != 0 ? crc : entry.Crc;
  e.Packed = missing(local.Packed) ? entry.Packed : local.Packed;
  e.Size = missing(local.Size) ? entry.Size : local.Size;
  e.Data = entry.Header + static_cast<std::int64_t>(LocalHeaderSize + nameLength + extraLength);
  return e;
}

}  // namespace vornis
