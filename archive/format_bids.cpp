#include "archive/format_bids.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace vornis {
namespace {

using Bytes = std::span<const unsigned char>;

bool StartsWith(Bytes b, std::string_view s) {
  return b.size() >= s.size() && std::memcmp(b.data(), s.data(), s.size()) == 0;
}

// A number field as the tar reader checks it before it bids: base-256 (its first byte 0x80 or
// 0xFF) or zero-led, which it cannot check, or octal digits between blanks and NULs.
bool NumberFieldHolds(Bytes f) {
  if (f[0] == 0x80 || f[0] == 0xFF || f[0] == 0) return true;
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  while (i < f.size() && f[i] >= '0' && f[i] <= '7') ++i;
  for (; i < f.size(); ++i)
    if (f[i] != ' ' && f[i] != 0) return false;
  return true;
}

}  // namespace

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

bool TarReaderTakes(Bytes b) {
  if (b.size() < TarBlockSize) return false;
  const Bytes h = b.first(TarBlockSize);
  if (std::all_of(h.begin(), h.end(), [](unsigned char c) { return c == 0; })) return true;
  const Bytes field = h.subspan(148, 8);
  // Half of all headerless images have a byte of 0x80 or more here: no header.
  for (const unsigned char c : field)
    if (c != ' ' && c != '\0' && (c < '0' || c > '7')) return false;
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  long stated = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i)
    stated = stated * 8 + (field[i] - '0');
  // The block's sum with the field taken as blanks, over unsigned and over signed bytes (a
  // byte of 0x80 or more counts 256 less); summed whole in a loop the compiler can widen, the
  // field's own bytes then taken out.
  std::uint32_t sum = 0, high = 0;
  for (std::size_t k = 0; k < TarBlockSize; ++k) {
    sum += h[k];
    high += static_cast<std::uint32_t>(h[k]) >> 7;
  }
  for (const unsigned char c : field) {
    sum -= c;
    high -= static_cast<std::uint32_t>(c) >> 7;
  }
  const long sumUnsigned = 8 * ' ' + static_cast<long>(sum);
  const long sumSigned = sumUnsigned - 256 * static_cast<long>(high);
  if (stated != sumUnsigned && stated != sumSigned) return false;
  // The type: none, a digit or a letter.
  const unsigned char type = h[156];
  if (type != 0 && !(type >= '0' && type <= '9') && !(type >= 'A' && type <= 'Z') &&
      !(type >= 'a' && type <= 'z'))
    return false;
  // Then the mode, owner, group, size, time and device numbers must each be a number.
  static constexpr std::pair<std::size_t, std::size_t> Numbers[] = {
      {100, 8}, {108, 8}, {116, 8}, {124, 12}, {136, 12}, {329, 8}, {337, 8}};
  for (const auto& [at, length] : Numbers)
    if (!NumberFieldHolds(h.subspan(at, length))) return false;
  return true;
}

bool IsIsoMark(Bytes at) {
  return StartsWith(at, "CD001");
}

}  // namespace vornis
