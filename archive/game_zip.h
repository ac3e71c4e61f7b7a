#pragma once
// A zip written the same way every time, so that two people's zips of the same files are the
// same bytes: members sorted by name without regard to case, each deflated at zlib's level 9,
// one fixed date and time (1996-12-24 23:32, the date collection tools use), no extra field,
// comment or attribute that could vary. Whether a zip carries a valid TorrentZip comment is
// told here too.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vornis {

struct GameZipMember {
  std::string Name;  // as stored: bytes, UTF-8 marked as such when it is not ASCII
  std::span<const std::uint8_t> Data;
};

// The zip's bytes; empty when a member is too large for a zip without zip64 records, or
// deflate fails.
std::vector<std::uint8_t> MakeGameZip(std::vector<GameZipMember> members);

// The fixed DOS time and date every member takes.
constexpr std::uint16_t GameZipTime = 0xBC00;  // 23:32:00
constexpr std::uint16_t GameZipDate = 0x2198;  // 1996-12-24

// Whether the zip open at fd carries a TorrentZip comment, and whether it holds: the archive
// comment is the 22 bytes "TORRENTZIPPED-" and the CRC-32 of the central directory's records
// (every byte from the directory's start to the end record, the end record left out) in
// upper-case hex, as TorrentZip's description states it (wiki.romvault.com, "TorrentZip",
// "The TorrentZipped Files Comments"). Nothing when the zip has no such comment, or is no zip
// the zip reader settles; false when the comment's CRC-32 is not the directory's.
std::optional<bool> TorrentZipCommentHolds(int fd, const struct stat& st);

}  // namespace vornis
