#pragma once
// Archives the tests make themselves, through libarchive's writer.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace vornis::test {

struct ArchiveItem {
  std::string Path;
  Bytes Data;
  // Instead of Data: this many zero bytes, written a piece at a time (a bomb of any size).
  std::int64_t Zeros = 0;
  bool Directory = false;
  std::time_t Time = 1700000000;  // 2023-11-14 22:13:20 UTC
};

enum class ArchiveKind {
  Zip,
  ZipStored,
  SevenZip,
  Tar,
  TarGz,
  Gzip,
  // Further layouts and compressions the reader takes, each told by its own signature.
  TarV7,
  TarGnu,
  Ar,
  Iso9660,
  TarBzip2,
  TarXz,
  TarZstd,
  TarLz4,
  Bzip2,  // one file, as a zip's bzip2 member holds it
};

// How the writer takes names: as bytes (no character set stated: a zip's UTF-8 flag clear, pax
// records only where a name needs one), or as UTF-8 text (the zip's UTF-8 flag set where a name
// is not ASCII, 7z's UTF-16, pax path records).
enum class NameText { AsBytes, AsUtf8 };

// Writes the items to path in that order. With a passphrase the zip's members are encrypted.
// False on any failure.
bool MakeArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchiveItem>& items,
                 const std::string& passphrase = {}, NameText text = NameText::AsBytes);

}  // namespace vornis::test
