#include "archive/zip_local_header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/zip_extra.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

// The length of the UTF-8 sequence at p (at most n bytes), 0 where none starts there. Strict
// is UTF-8 as it stands (up to U+10FFFF); otherwise the older form of up to six bytes and
// U+7FFFFFFF, which the C library's UTF-8 still decodes. Neither takes an overlong form or a
// surrogate.
std::size_t Utf8Sequence(const unsigned char* p, std::size_t n, bool strict) {
  const unsigned char c = p[0];
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF7) {
    length = 4, cp = c & 0x07u;
  } else if (c >= 0xF8 && c <= 0xFB) {
    length = 5, cp = c & 0x03u;
  } else if (c >= 0xFC && c <= 0xFD) {
    length = 6, cp = c & 0x01u;
  } else {
    return 0;
  }
  if (length > n) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  static constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  if (cp < Least[length] || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (strict && cp > 0x10FFFF) return 0;
  return length;
}

bool IsUtf8(const unsigned char* p, std::size_t n, bool strict) {
  for (std::size_t i = 0; i < n;) {
    const std::size_t step = Utf8Sequence(p + i, n - i, strict);
    if (step == 0) return false;
    i += step;
  }
  return true;
}

// The stored name as libarchive's entry holds it (the library runs with UTF-8 as its character
// set), into path; false when the entry has no name. The name is cut at its first zero byte and
// taken as it is, except that a name with the UTF-8 flag that is not valid UTF-8 cannot be
// converted and leaves the entry with no name.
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
  const bool marked = (flags & FlagUtf8Name) != 0;
  if (!ascii && marked && !IsUtf8(name, length, true)) {
    path.clear();
    return false;
  }
  path.assign(reinterpret_cast<const char*>(name), length);
  // A name from MS-DOS with "\" and no "/": libarchive makes every "\" a "/", where it can see
  // the name as wide characters, which means where the name decodes as UTF-8.
  if (system == 0 && backslash && !slash && (ascii || marked || IsUtf8(name, length, false)))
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
