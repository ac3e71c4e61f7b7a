#include "archive/member_walk.h"

#include <fcntl.h>

#include <optional>

#include "archive/archive_handle.h"
#include "archive/entry_facts.h"
#include "archive/game_zip.h"
#include "archive/libarchive_api.h"
#include "archive/regular_file.h"
#include "archive/zip_listing.h"

namespace vornis {
namespace {

// Reads a member whose archive states no size to its end, never past MaxMemberSize (one byte
// more tells it is too large); -1 on a fault.
std::int64_t MeasureEntry(ArchiveHandle& h) {
  std::vector<unsigned char> buffer(1 << 16);
  std::int64_t total = 0;
  while (total <= MaxMemberSize) {
    const long n = h.Read(buffer.data(), buffer.size());
    if (n < 0) return -1;
    if (n == 0) break;
    total += n;
  }
  return total;
}

}  // namespace

MemberWalk::MemberWalk() = default;
MemberWalk::~MemberWalk() = default;

bool MemberWalk::Open(const std::string& path) {
  path_ = path;
  error_.clear();
  Result<RegularFile, FileOpen> opened = OpenRegularFile(path);
  error_ = std::move(opened.Error);
  if (!opened) return false;
  UniqueFd file = std::move(opened->Fd);
  st_ = opened->Stat;
  identity_ = IdentityOf(st_);
  if (std::optional<ArchiveListing> zip = ListZip(file.Get(), st_)) {
    zip_ = true;
    torrentZip_ = TorrentZipCommentHolds(file.Get(), st_);
    file_ = std::move(file);
    members_ = std::move(zip->Members);
    error_ = std::move(zip->Error);
    return true;
  }
  ArchiveHandle::Opened h = ArchiveHandle::Open(std::move(file), st_);
  error_ = std::move(h.Error);
  handle_ = std::move(h.Made);
  return handle_ != nullptr;
}

const ArchiveMember* MemberWalk::Next() {
  if (done_) return nullptr;
  const ArchiveMember* m = zip_ ? NextZip() : NextEntry();
  if (m == nullptr) done_ = true;
  return m;
}

const ArchiveMember* MemberWalk::NextZip() {
  if (next_ >= members_.size()) return nullptr;
  current_ = std::move(members_[next_++]);
  // Each member through a descriptor of its own on the one file opened.
  UniqueFd again(::fcntl(file_.Get(), F_DUPFD_CLOEXEC, 0));
  if (!again) {
    reader_.Open(path_, identity_, current_);
  } else if (!reader_.OpenZip(std::move(again), st_, current_) && reader_.Error().empty()) {
    // A method the zip reader leaves to libarchive: that member alone is looked up there.
    reader_.Open(path_, identity_, current_);
  }
  return &current_;
}

const ArchiveMember* MemberWalk::NextEntry() {
  // A fault inside the last member's data leaves libarchive's reader where it stopped, and the
  // headers it would find from there need not be the archive's: the walk goes on from a new
  // opening, moved past the entries before by their headers alone, as the listing reads them.
  if (attached_ && !reader_.Error().empty()) {
    ArchiveHandle::Opened opened = ArchiveHandle::Open(path_);
    std::unique_ptr<ArchiveHandle> again = std::move(opened.Made);
    if (!again || again->Identity() != identity_) {
      error_ = again || opened.Error.empty() ? std::string(ArchiveChangedReason) : opened.Error;
      return nullptr;
    }
    for (std::size_t i = 0; i < entry_; ++i) {
      if (!again->PassOverEntry() || again->Next() == nullptr) {
        error_ = again->AtEnd() ? std::string(ArchiveChangedReason) : again->Fault();
        return nullptr;
      }
    }
    handle_ = std::move(again);
  }
  attached_ = false;
  if (!handle_->PassOverEntry()) {
    error_ = handle_->Fault();
    return nullptr;
  }
  for (archive_entry* e; (e = handle_->Next()) != nullptr;) {
    const std::size_t place = entry_++;
    if (LibArchive()->archive_entry_filetype(e) != AE_IFREG) continue;
    if (listed_ == MaxMembers) {
      error_ = "more members than can be listed";
      return nullptr;
    }
    ++listed_;
    current_ = ArchiveMember{};
    current_.Path = EntryPath(e);
    current_.Time = LibArchive()->archive_entry_mtime(e);
    current_.Entry = place;
    current_.Encrypted = LibArchive()->archive_entry_is_encrypted(e) != 0;
    if (LibArchive()->archive_entry_size_is_set(e)) {
      current_.Size = LibArchive()->archive_entry_size(e);
      attached_ = reader_.Attach(*handle_, current_);
    } else if (!current_.Encrypted) {
      // No size stated (a compressed single file): measured here, then read from a second
      // opening, since the probe needs the size before the first byte.
      current_.Size = MeasureEntry(*handle_);
      if (current_.Size < 0) {
        error_ = handle_->Fault();
        return nullptr;
      }
      reader_.Open(path_, identity_, current_);
    } else {
      attached_ = reader_.Attach(*handle_, current_);
    }
    return &current_;
  }
  if (!handle_->AtEnd()) error_ = handle_->Fault();
  return nullptr;
}

}  // namespace vornis
