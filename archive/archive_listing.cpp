#include "archive/archive_listing.h"

#include <fcntl.h>

#include <memory>
#include <optional>
#include <vector>

#include "archive/archive_handle.h"
#include "archive/entry_facts.h"
#include "archive/libarchive_api.h"
#include "archive/regular_file.h"
#include "archive/zip_listing.h"

namespace vornis {
namespace {

// A member whose archive states no size (a compressed single file, a zip written as a stream)
// is measured by reading it, but never past MaxMemberSize: one byte more tells it is too large.
std::int64_t MeasuredSize(ArchiveHandle& h, std::string& error) {
  std::vector<unsigned char> buffer(1 << 16);
  std::int64_t total = 0;
  while (total <= MaxMemberSize) {
    const long n = h.Read(buffer.data(), buffer.size());
    if (n < 0) {
      error = h.Fault();
      return total;
    }
    if (n == 0) break;
    total += n;
  }
  return total;
}

// libarchive's listing of the archive: opened from the file already open, else by its name
// (which tells why it cannot be opened).
ArchiveListing LibArchiveListing(const std::string& path, UniqueFd file, const struct stat& st) {
  ArchiveListing listing;
  ArchiveHandle::Opened opened =
      file ? ArchiveHandle::Open(std::move(file), st) : ArchiveHandle::Open(path);
  listing.Error = std::move(opened.Error);
  if (!opened) return listing;
  const std::unique_ptr<ArchiveHandle> h = std::move(opened.Made);
  listing.Identity = h->Identity();
  std::size_t place = 0;
  for (archive_entry* e; (e = h->Next()) != nullptr; ++place) {
    listing.IsArchive = true;
    if (LibArchive()->archive_entry_filetype(e) != AE_IFREG) continue;
    if (listing.Members.size() == MaxMembers) {
      listing.Error = "more members than can be listed";
      return listing;
    }
    ArchiveMember m;
    m.Path = EntryPath(e);
    m.Time = LibArchive()->archive_entry_mtime(e);
    m.Entry = place;
    m.Encrypted = LibArchive()->archive_entry_is_encrypted(e) != 0;
    if (LibArchive()->archive_entry_size_is_set(e)) {
      m.Size = LibArchive()->archive_entry_size(e);
    } else if (!m.Encrypted) {
      m.Size = MeasuredSize(*h, listing.Error);
      if (!listing.Error.empty()) return listing;
    }
    listing.Members.push_back(std::move(m));
  }
  if (!h->AtEnd()) {
    listing.IsArchive = true;
    listing.Error = h->Fault();
  }
  return listing;
}

}  // namespace

ArchiveListing ListArchive(const std::string& path) {
  // A zip is listed by the zip reader when it can settle it, everything else by libarchive.
  Result<RegularFile, FileOpen> file = OpenRegularFile(path);
  if (file) {
    if (std::optional<ArchiveListing> zip = ListZip(file->Fd.Get(), file->Stat))
      return std::move(*zip);
  }
  return LibArchiveListing(path, std::move(file->Fd), file->Stat);
}

ArchiveListing ListArchiveWithLibArchive(const std::string& path) {
  return LibArchiveListing(path, UniqueFd(), {});
}

namespace {

bool IsArchiveOpen(UniqueFd file, const struct stat& st) {
  if (const std::optional<bool> zip = ZipHasEntries(file.Get(), st)) return *zip;
  const ArchiveHandle::Opened h = ArchiveHandle::Open(std::move(file), st);
  if (!h) return false;
  // A format recognised from a block of zeros (an empty tar) is no archive of anything.
  return h.Made->Next() != nullptr || !h.Made->AtEnd();
}

}  // namespace

bool IsArchive(const std::string& path) {
  Result<RegularFile, FileOpen> file = OpenRegularFile(path);
  return file && IsArchiveOpen(std::move(file->Fd), file->Stat);
}

bool IsArchiveFile(int fd, const struct stat& st) {
  // A descriptor of its own, which the reader closes; it shares the file's position.
  UniqueFd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  return own && IsArchiveOpen(std::move(own), st);
}

}  // namespace vornis
