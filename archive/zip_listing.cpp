#include "archive/zip_listing.h"

#include <algorithm>
#include <span>

#include "archive/dos_time.h"
#include "archive/file_window.h"
#include "archive/format_bids.h"
#include "archive/time_zone.h"
#include "archive/zip_directory.h"
#include "archive/zip_local_header.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

using namespace zip;

// Whether libarchive's seekable zip reader is the only one that may bid for the file: it starts
// with a local header (so no compression, self-extractor or other format is told at its start),
// and neither the tar nor the ISO 9660 reader, which outbid it, can take it.
bool OnlyZipBids(FileWindow& file) {
  const std::int64_t size = file.Size();
  const auto head = static_cast<std::size_t>(
      std::min<std::int64_t>(size, static_cast<std::int64_t>(TarBlockSize)));
  const unsigned char* h = head >= 4 ? file.At(0, head) : nullptr;
  if (h == nullptr || !IsLocalHeader(h)) return false;
  if (TarReaderTakes(std::span(h, head))) return false;
  if (size >= IsoDescriptorAt + static_cast<std::int64_t>(IsoMarkSize)) {
    const unsigned char* iso = file.At(IsoDescriptorAt, IsoMarkSize);
    if (iso == nullptr || IsIsoMark(std::span(iso, IsoMarkSize))) return false;
  }
  return true;
}

// How far a read of entry i's local header goes on: over the following headers while they lie
// close together (members of a few kilobytes), so that they cost one read between them; a
// header followed by a large member is read alone.
std::size_t LocalReach(const std::vector<ZipDirectoryEntry>& entries, std::size_t i,
                       const FileWindow& file) {
  // Enough for the fixed part, a name and the usual extra fields.
  constexpr std::int64_t HeaderGuess = 512;
  constexpr std::int64_t ReadThrough = 16 * 1024;
  const std::int64_t start = entries[i].Header;
  const auto limit = static_cast<std::int64_t>(file.Limit());
  std::int64_t end = start + HeaderGuess;
  for (std::size_t j = i + 1; j < entries.size(); ++j) {
    const std::int64_t at = entries[j].Header;
    if (at > file.Size() || at - entries[j - 1].Header > ReadThrough) break;
    if (at + HeaderGuess - start > limit) break;
    end = at + HeaderGuess;
  }
  return static_cast<std::size_t>(end - start);
}

// The directory's entries, when the file is a zip the reader settles.
std::optional<std::vector<ZipDirectoryEntry>> Directory(FileWindow& file, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || !OnlyZipBids(file)) return std::nullopt;
  return ReadZipDirectory(file);
}

}  // namespace

std::optional<ArchiveListing> ListZip(int fd, const struct stat& st) {
  FileWindow file(fd, static_cast<std::int64_t>(st.st_size));
  const std::optional<std::vector<ZipDirectoryEntry>> entries = Directory(file, st);
  // An empty directory is left to libarchive, which may take the file for another format.
  if (!entries || entries->empty()) return std::nullopt;
  PinLocalTimeZone();
  DosTimeConverter times;
  ArchiveListing listing;
  listing.IsArchive = true;
  listing.Identity = IdentityOf(st);
  listing.Members.reserve(std::min(entries->size(), MaxMembers + 1));
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const ZipDirectoryEntry& e = (*entries)[i];
    const std::size_t reach =
        file.Held(e.Header, LocalHeaderSize) != nullptr ? 0 : LocalReach(*entries, i, file);
    // Read straight into its place in the listing, and taken back when it is not listed.
    ArchiveMember& m = listing.Members.emplace_back();
    const std::optional<ZipLocalEntry> local = ReadLocalHeader(file, e, m.Path, &times, reach);
    if (!local) return std::nullopt;
    if (!local->Regular) {
      listing.Members.pop_back();
      continue;
    }
    // As libarchive's listing stops: this entry's header was read, the rest are not.
    if (listing.Members.size() > MaxMembers) {
      listing.Members.pop_back();
      listing.Error = "more members than can be listed";
      return listing;
    }
    m.Size = local->Size;
    m.Time = local->Time;
    m.Entry = i;
    m.Encrypted = local->Encrypted;
    m.Zip = ZipPlace{e.Header, local->Packed, local->Size, local->Crc, local->Method};
  }
  return listing;
}

std::optional<bool> ZipHasEntries(int fd, const struct stat& st) {
  FileWindow file(fd, static_cast<std::int64_t>(st.st_size));
  const std::optional<std::vector<ZipDirectoryEntry>> entries = Directory(file, st);
  if (!entries || entries->empty()) return std::nullopt;
  return true;
}

}  // namespace vornis
