/*
 * Builds a zip in memory whose bytes depend only on the members given, and checks the checksum
 * that a TorrentZip comment states for an existing zip. The writer sorts the members, then in one
 * pass appends each local header with its deflated data while a second buffer gathers the matching
 * central records, which go in after the last member, followed by the end record. The checker
 * works from the other end: it finds the end record, settles where the directory stops, and sums
 * the directory's bytes in pieces.
 */
#include "archive/game_zip.h"

#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "archive/file_window.h"
#include "archive/zip_end_record.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

// Low byte first, as zip stores numbers; bits above the 16th are dropped, so callers check the
// range first.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Put32 of 0x04034B50 appends 50 4B 03 04, the "PK" that opens a local header.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool Ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Deflated at level 9, raw (no zlib wrapper), as zip members are; nothing on a failure.
std::optional<std::vector<std::uint8_t>> Deflated(std::span<const std::uint8_t> data) {
  z_stream z{};
  if (::deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // deflateBound gives room for the worst case, so a single Z_FINISH call can complete the stream
  // and no output loop is needed.
  std::vector<std::uint8_t> out(::deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int r = ::deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  ::deflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  return out;
}

struct Header {
  std::uint16_t Flags;
  std::uint32_t Crc, Packed, Size;
};

// The fields a local and a central header share, from "version needed" to the name's length.
void PutCommon(std::vector<std::uint8_t>& out, const Header& h, std::size_t nameLength) {
  Put16(out, 20);       // version needed: deflate
  Put16(out, h.Flags);  // bit 1: maximum compression; bit 11: a UTF-8 name
  Put16(out, MethodDeflate);
  Put16(out, GameZipTime);
  Put16(out, GameZipDate);
  Put32(out, h.Crc);
  Put32(out, h.Packed);
  Put32(out, h.Size);
  Put16(out, static_cast<std::uint32_t>(nameLength));
  Put16(out, 0);  // no extra field
}

// Zero-padded to eight digits, since the result is compared as text: 0x1A2B gives "00001A2B". The
// ninth char holds the terminator.
std::string CrcHex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

}  // namespace

std::vector<std::uint8_t> MakeGameZip(std::vector<GameZipMember> members) {
  // Stable, so names that differ only in case ("A.sfc", "a.sfc") compare equal and stay in the
  // caller's order; for those, the order given still shows in the bytes.
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return ::strcasecmp(a.Name.c_str(), b.Name.c_str()) < 0;
  });
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> central;
  // 0xFFFFFFFE: a 32-bit field of all ones tells zip readers to look for a zip64 record, and none
  // is written here.
  constexpr std::uint64_t Limit = std::numeric_limits<std::uint32_t>::max() - 1;
  for (const GameZipMember& m : members) {
    if (m.Data.size() > Limit || m.Name.size() > 0xFFFF) return {};
    const std::optional<std::vector<std::uint8_t>> packed = Deflated(m.Data);
    if (!packed || packed->size() > Limit || out.size() > Limit) return {};
    const Header h{
        static_cast<std::uint16_t>(2 | (Ascii(m.Name) ? 0 : FlagUtf8Name)),
        static_cast<std::uint32_t>(::crc32(0, m.Data.data(), static_cast<uInt>(m.Data.size()))),
        static_cast<std::uint32_t>(packed->size()), static_cast<std::uint32_t>(m.Data.size())};
    // Taken before the local header is appended, because the central record must point at that
    // header's first byte; the first member gets 0.
    const auto offset = static_cast<std::uint32_t>(out.size());
    Put32(out, 0x04034B50);
    PutCommon(out, h, m.Name.size());
    out.insert(out.end(), m.Name.begin(), m.Name.end());
    out.insert(out.end(), packed->begin(), packed->end());
    Put32(central, 0x02014B50);
    Put16(central, 0);  // made by: MS-DOS, so no Unix mode that could vary
    PutCommon(central, h, m.Name.size());
    Put16(central, 0);  // no comment
    Put16(central, 0);  // disk 0
    Put16(central, 0);  // internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central.insert(central.end(), m.Name.begin(), m.Name.end());
  }
  // No members at all is no failure: the result is then the 22-byte end record alone.
  if (members.size() > 0xFFFF || out.size() > Limit) return {};
  const auto directory = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(members.size()));
  Put16(out, static_cast<std::uint32_t>(members.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, directory);
  Put16(out, 0);  // no comment: the TorrentZip form needs one particular deflate, not zlib's
  return out;
}

std::optional<bool> TorrentZipCommentHolds(int fd, const struct stat& st) {
  FileWindow file(fd, static_cast<std::int64_t>(st.st_size));
  const std::optional<ZipEnd> end = FindZipEnd(file);
  if (!end || end->Directory > end->Record) return std::nullopt;
  // The directory ends at the end record, or at the zip64 end record before its locator.
  const std::int64_t record = end->Record;
  std::int64_t directoryEnd = record;
  if (record >= static_cast<std::int64_t>(Zip64LocatorSize)) {
    const unsigned char* locator =
        file.At(record - static_cast<std::int64_t>(Zip64LocatorSize), Zip64LocatorSize);
    // The locator's bytes from 8 on give the zip64 end record's offset. With the end record at
    // 1000, the locator at 980 and that offset 924, the sum stops at 924. The minimum keeps a
    // stated offset from reaching past the end record.
    if (locator != nullptr && IsZip64Locator(locator))
      directoryEnd = static_cast<std::int64_t>(
          std::min<std::uint64_t>(Le64(locator + 8), static_cast<std::uint64_t>(record)));
  }
  constexpr std::string_view Mark = "TORRENTZIPPED-";
  // 22 bytes of end record, 14 of mark and 8 of hex digits, 44 in all; the comment length must be
  // exactly 22.
  const unsigned char* e = file.At(record, EndRecordSize + Mark.size() + 8);
  if (e == nullptr || Le16(e + 20) != Mark.size() + 8 ||
      std::memcmp(e + EndRecordSize, Mark.data(), Mark.size()) != 0)
    return std::nullopt;
  const std::string stated(reinterpret_cast<const char*>(e + EndRecordSize + Mark.size()), 8);
  uLong crc = ::crc32(0, nullptr, 0);
  // Pieces of at most 64 KiB: a directory of 150000 bytes is summed as 65536, 65536 and 18928.
  for (std::int64_t at = end->Directory; at < directoryEnd;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(directoryEnd - at, 1 << 16));
    const unsigned char* p = file.At(at, n, n);
    // An unreadable piece leaves the question open, rather than reporting a mismatch.
    if (p == nullptr) return std::nullopt;
    crc = ::crc32(crc, p, static_cast<uInt>(n));
    at += static_cast<std::int64_t>(n);
  }
  return stated == CrcHex(static_cast<std::uint32_t>(crc));
}

}  // namespace vornis
