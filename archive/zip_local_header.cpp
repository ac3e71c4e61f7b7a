#include "archive/zip_local_header.h"

#include <algorithm>
#include <cstring>

#include "archive/zip_extra.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

bool Ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// The stored name as libarchive's entry holds it in the C locale. Without the UTF-8 flag the
// bytes are taken as they are; with it they are converted to ASCII, which fails for any other
// byte and leaves the entry with no name.
std::string PathOf(const unsigned char* name, std::size_t n, std::uint16_t flags,
                   unsigned char system, bool& named) {
  const void* zero = std::memchr(name, 0, n);
  if (zero != nullptr) n = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - name);
  std::string path(reinterpret_cast<const char*>(name), n);
  const bool ascii = Ascii(path);
  named = ascii || (flags & FlagUtf8Name) == 0;
  if (!named) return {};
  // A name from MS-DOS with "\" and no "/": libarchive makes every "\" a "/", where it can see
  // the name as wide characters, which in the C locale means ASCII.
  if (system == 0 && ascii && path.find('/') == std::string::npos)
    std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::optional<ZipLocalEntry> ReadLocalHeader(FileWindow& file, const ZipDirectoryEntry& entry,
                                             DosTimeConverter* times, std::size_t reach) {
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
  bool named = false;
  e.Path = PathOf(p + LocalHeaderSize, nameLength, flags, system, named);
  // The kind: the directory's mode, a FIFO taken for a file (Info-ZIP stats its input pipe),
  // a name ending in "/" for a directory, no type at all for a file.
  std::uint16_t mode = entry.Mode;
  if ((mode & TypeMask) == TypeFifo)
    mode = static_cast<std::uint16_t>((mode & ~TypeMask) | TypeRegular);
  if ((mode & TypeMask) != TypeDirectory) {
    if (named && !e.Path.empty() && e.Path.back() == '/')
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
