#pragma once
// Which bytes make an archive, as libarchive's readers bid for a file: the one rule that both
// the cheap look before the reader is started (archive_signature.h) and the zip listing, which
// must leave to libarchive every zip another of its readers would outbid (zip_listing.h),
// follow. Every format and compression read here is told by bytes at fixed places.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vornis {

constexpr std::size_t TarBlockSize = 512;
// Where an ISO 9660 volume descriptor says "CD001", after its type byte.
constexpr std::int64_t IsoDescriptorAt = 32768 + 1;
constexpr std::size_t IsoMarkSize = 5;

// A signature at the start of a format or compression the reader takes, each taken a little
// wider than the reader takes it. "MZ" and ELF programs may carry a 7z, rar or cab archive
// after them, and are always offered.
bool SignatureAtStart(std::span<const unsigned char> start);

// Whether libarchive's tar reader takes the file's first block (its first TarBlockSize bytes;
// false when fewer are given): a block of zeros (an empty archive's end), or a header whose
// checksum field holds, in octal digits after any blanks, the block's sum over unsigned or
// over signed bytes (the field counted as blanks), whose type is none, a digit or a letter, and
// whose mode, owner, group, size, time
// and device fields are numbers (octal, or base-256 it cannot check). Any other byte in the
// checksum field (a binary number, a sign, a tab) makes the block no header. This is
// libarchive 3.6's bid (archive_read_support_format_tar.c: archive_read_format_tar_bid, checksum,
// validate_number_field);
// older versions take more blocks only where these fields hold no number, which no tar writer
// makes.
bool TarReaderTakes(std::span<const unsigned char> start);

// Whether the bytes at IsoDescriptorAt (at least IsoMarkSize of them) are the ISO 9660 mark.
bool IsIsoMark(std::span<const unsigned char> at);

}  // namespace vornis
