#include "archive/archive_signature.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace vornis {
namespace {

using Bytes = std::span<const unsigned char>;

// The zip reader looks for its end record in the last 16 KiB; this looks further.
constexpr std::int64_t TailSize = 1 << 17;
constexpr std::size_t HeadSize = 4096;
constexpr std::size_t TarBlock = 512;
constexpr std::int64_t IsoDescriptor = 32768 + 1;  // "CD001" after the descriptor's type byte

bool StartsWith(Bytes b, std::string_view s) {
  return b.size() >= s.size() && std::memcmp(b.data(), s.data(), s.size()) == 0;
}

// Signatures at the start, each taken a little wider than the reader takes it. "MZ" and ELF
// programs may carry a 7z, rar or cab archive after them, and are always offered.
bool SignatureAtStart(Bytes b) {
  static constexpr std::string_view Prefixes[] = {
      "PK",                               // zip, any record
      std::string_view("7z\xBC\xAF", 4),  // 7z
      "Rar!",                             // rar, rar5
      "MSCF",                             // cab
      "!<",                               // ar
      "MZ",
      std::string_view("\x7F"
                       "ELF",
                       4),              // self-extracting programs
      std::string_view("\x1F\x8B", 2),  // gzip
      "BZh",                            // bzip2
      std::string_view("\xFD"
                       "7zX",
                       4),                      // xz
      std::string_view("\x28\xB5\x2F\xFD", 4),  // zstd
      std::string_view("\x04\x22\x4D\x18", 4),  // lz4
      std::string_view("\x02\x21\x4C\x18", 4),  // lz4, legacy
  };
  for (const std::string_view p : Prefixes)
    if (StartsWith(b, p)) return true;
  // zstd and lz4 skippable frames: 0x184D2A50 to 0x184D2A5F, little-endian.
  return b.size() >= 4 && (b[0] & 0xF0) == 0x50 && b[1] == 0x2A && b[2] == 0x4D && b[3] == 0x18;
}

// A tar header: its checksum field must agree with the block's sum, taken over unsigned or
// signed bytes. A block of zeros is an end of archive; it is offered too.
bool MayBeTarHeader(Bytes b) {
  if (b.size() < TarBlock) return false;
  const Bytes h = b.first(TarBlock);
  if (std::all_of(h.begin(), h.end(), [](unsigned char c) { return c == 0; })) return true;
  const Bytes field = h.subspan(148, 8);
  if ((field[0] & 0x80) != 0) return true;  // a binary number
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  if (i < field.size() && field[i] == '-') return true;
  long stated = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i)
    stated = stated * 8 + (field[i] - '0');
  long sumUnsigned = 8 * ' ', sumSigned = 8 * ' ';
  for (std::size_t k = 0; k < TarBlock; ++k) {
    if (k >= 148 && k < 156) continue;
    sumUnsigned += h[k];
    sumSigned += static_cast<signed char>(h[k]);
  }
  return stated == sumUnsigned || stated == sumSigned;
}

// A zip's end record ("PK\5\6") or its zip64 forms ("PK\6\6", "PK\6\7") anywhere in b.
bool HoldsZipEnd(Bytes b) {
  const unsigned char* p = b.data();
  const unsigned char* const end = b.data() + b.size();
  while (end - p >= 4) {
    p = static_cast<const unsigned char*>(
        std::memchr(p, 'P', static_cast<std::size_t>(end - p - 3)));
    if (p == nullptr) return false;
    if (p[1] == 'K' && ((p[2] == 5 && p[3] == 6) || (p[2] == 6 && (p[3] == 6 || p[3] == 7))))
      return true;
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
  const std::int64_t whole = std::max<std::int64_t>(TailSize, IsoDescriptor + 5);
  if (size <= whole) {
    const auto n = static_cast<std::size_t>(size);
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(n);
    if (!ReadAll(fd, buffer.get(), n, 0)) return true;
    const Bytes all(buffer.get(), n);
    if (SignatureAtStart(all) || MayBeTarHeader(all) || HoldsZipEnd(all)) return true;
    return size >= IsoDescriptor + 5 && StartsWith(all.subspan(IsoDescriptor), "CD001");
  }
  unsigned char head[HeadSize];
  if (!ReadAll(fd, head, sizeof head, 0)) return true;
  if (SignatureAtStart(head) || MayBeTarHeader(head)) return true;
  unsigned char iso[5];
  if (!ReadAll(fd, iso, sizeof iso, IsoDescriptor)) return true;
  if (StartsWith(iso, "CD001")) return true;
  const auto tail = std::make_unique_for_overwrite<unsigned char[]>(TailSize);
  if (!ReadAll(fd, tail.get(), TailSize, size - TailSize)) return true;
  return HoldsZipEnd(Bytes(tail.get(), TailSize));
}

}  // namespace vornis
