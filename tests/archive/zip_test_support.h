#pragma once
// What the zip reader's tests share: a listing as text, field by field, and the zip reader's
// own listing of a file, with libarchive's beside it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "archive/archive_listing.h"
#include "archive/zip_listing.h"
#include "common/posix_io.h"
#include "tests/support/zip_writer.h"

namespace vornis::test {

// Writes b as the file at path; false when it could not be written whole.
inline bool WriteBytes(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// Every field the program uses, one member a line, bytes outside printable ASCII escaped.
inline std::string Describe(const ArchiveListing& l) {
  std::string out = "archive=" + std::to_string(l.IsArchive) + " error=" + l.Error +
                    " file=" + std::to_string(l.Identity.Device) + ":" +
                    std::to_string(l.Identity.Inode) + ":" + std::to_string(l.Identity.Size) + "\n";
  for (const ArchiveMember& m : l.Members) {
    out += "  #" + std::to_string(m.Entry) + " size=" + std::to_string(m.Size) +
           " time=" + std::to_string(m.Time) + (m.Encrypted ? " encrypted" : "") + " path=";
    for (const char c : m.Path) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x20 && b < 0x7F) {
        out += c;
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", b);
        out += hex;
      }
    }
    out += "\n";
  }
  return out;
}

// The zip reader's listing of the file at path, nothing when it leaves the file to libarchive.
inline std::optional<ArchiveListing> ZipReaderListing(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) return std::nullopt;
  return ListZip(fd.Get(), st);
}

}  // namespace vornis::test
