#include "archive/member_reader.h"

#include <sys/stat.h>

#include "archive/archive_handle.h"
#include "archive/entry_facts.h"
#include "archive/file_window.h"
#include "archive/libarchive_api.h"
#include "archive/regular_file.h"
#include "archive/zip_local_header.h"
#include "archive/zip_member.h"
#include "archive/zip_records.h"

namespace vornis {
namespace {

// The last archive read through libarchive, left open where its reader stopped: the next member
// of the same archive after it then costs only the entries between them, so that going down a
// solid 7z in the browser decompresses its block once, not once for each member.
struct KeptReader {
  std::string Path;
  FileIdentity Identity;
  std::size_t Entry = 0;  // the entry the handle stands at
  std::unique_ptr<ArchiveHandle> Handle;
};

KeptReader& Kept() {
  static KeptReader kept;
  return kept;
}

// The kept reader, when it is of this archive, unchanged, and stands before entry.
std::unique_ptr<ArchiveHandle> TakeKept(const std::string& path, const FileIdentity& identity,
                                        std::size_t entry, std::size_t& at) {
  KeptReader& k = Kept();
  if (!k.Handle || k.Path != path || k.Identity != identity || k.Entry >= entry) return nullptr;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || IdentityOf(st) != identity) {
    k.Handle.reset();
    return nullptr;
  }
  at = k.Entry;
  return std::move(k.Handle);
}

}  // namespace

MemberReader::MemberReader() = default;

MemberReader::~MemberReader() {
  // A reader that read without a fault is kept for the next member.
  if (owned_ && handle_ == owned_.get() && error_.empty()) {
    KeptReader& k = Kept();
    k.Path = keptPath_;
    k.Identity = keptIdentity_;
    k.Entry = keptEntry_;
    k.Handle = std::move(owned_);
  }
}

bool MemberReader::Fail(std::string why) {
  error_ = std::move(why);
  handle_ = nullptr;
  owned_.reset();
  zip_.reset();
  return false;
}

bool MemberReader::Begin(const ArchiveMember& member) {
  handle_ = nullptr;
  owned_.reset();
  zip_.reset();
  error_.clear();
  size_ = member.Size;
  delivered_ = 0;
  ended_ = false;
  // Refused from the listing alone, before a byte is read.
  if (member.TooLarge()) return Fail(TooLargeReason);
  if (member.Encrypted) return Fail(EncryptedReason);
  return true;
}

bool MemberReader::OpenZip(UniqueFd file, const struct stat& st, const ArchiveMember& member) {
  if (!Begin(member)) return false;
  const ZipPlace& place = member.Zip;
  if (place.Header < 0 || !ZipMemberStream::Reads(place.Method)) return false;
  // The local header again: the one listed, still the member's, its bytes where it says.
  FileWindow window(file.Get(), static_cast<std::int64_t>(st.st_size), std::size_t{1} << 18);
  const ZipDirectoryEntry listed{place.Header, place.Packed, place.Size, place.Crc,
                                 zip::TypeRegular | 0644};
  std::string name;
  const std::optional<ZipLocalEntry> local = ReadLocalHeader(window, listed, name, nullptr);
  if (!local || !local->Regular || name != member.Path || local->Method != place.Method ||
      local->Packed != place.Packed || local->Size != place.Size || local->Crc != place.Crc)
    return Fail(ArchiveChangedReason);
  if (local->Encrypted) return Fail(EncryptedReason);
  zip_ = std::make_unique<ZipMemberStream>(
      std::move(file),
      ZipMemberPlace{local->Data, place.Packed, place.Size, place.Crc, place.Method});
  return true;
}

bool MemberReader::Attach(ArchiveHandle& handle, const ArchiveMember& member) {
  if (!Begin(member)) return false;
  handle_ = &handle;
  return true;
}

Status MemberReader::Open(const std::string& path, const FileIdentity& identity,
                          const ArchiveMember& member) {
  if (OpenMember(path, identity, member)) return Succeeded();
  return FailedWith(error_);
}

bool MemberReader::OpenMember(const std::string& path, const FileIdentity& identity,
                              const ArchiveMember& member) {
  if (!Begin(member)) return false;
  if (member.Zip.Header >= 0 && ZipMemberStream::Reads(member.Zip.Method)) {
    Result<RegularFile, FileOpen> file = OpenRegularFile(path);
    if (!file) return Fail(file.Error.empty() ? ArchiveChangedReason : file.Error);
    if (IdentityOf(file->Stat) != identity) return Fail(ArchiveChangedReason);
    return OpenZip(std::move(file->Fd), file->Stat, member);
  }

  std::size_t at = 0;
  owned_ = TakeKept(path, identity, member.Entry, at);
  std::size_t place = 0;
  if (owned_) {
    place = at + 1;
  } else {
    ArchiveHandle::Opened opened = ArchiveHandle::Open(path);
    owned_ = std::move(opened.Made);
    if (!owned_) return Fail(opened.Error.empty() ? ArchiveChangedReason : opened.Error);
    if (owned_->Identity() != identity) return Fail(ArchiveChangedReason);
  }
  archive_entry* e = nullptr;
  for (; place <= member.Entry; ++place) {
    if (!owned_->PassOverEntry()) return Fail(owned_->Fault());
    e = owned_->Next();
    if (e == nullptr) return Fail(owned_->AtEnd() ? ArchiveChangedReason : owned_->Fault());
  }
  if (LibArchive()->archive_entry_filetype(e) != AE_IFREG || EntryPath(e) != member.Path)
    return Fail(ArchiveChangedReason);
  if (LibArchive()->archive_entry_is_encrypted(e)) return Fail(EncryptedReason);
  handle_ = owned_.get();
  keptPath_ = path;
  keptIdentity_ = identity;
  keptEntry_ = member.Entry;
  return true;
}

long MemberReader::ReadSome(std::uint8_t* buf, std::size_t n) {
  if (zip_) {
    const long r = zip_->Read(buf, n);
    if (r < 0) Fail(zip_->Fault());
    return r;
  }
  const long r = handle_->Read(buf, n);
  if (r < 0) Fail(handle_->Fault());
  return r;
}

bool MemberReader::EndsHere() {
  // One more byte asked for: the stream must say it has ended, which is also where its own
  // checks (the CRC-32, the compressed size) are made.
  std::uint8_t extra = 0;
  const long r = ReadSome(&extra, 1);
  if (r < 0) return false;
  if (r > 0) return Fail(MoreThanStatedReason);
  return true;
}

long MemberReader::Read(std::uint8_t* buf, std::size_t n) {
  if (!handle_ && !zip_) return -1;
  if (delivered_ == size_) return ended_ || (ended_ = EndsHere()) ? 0 : -1;
  std::size_t got = 0;
  while (got < n) {
    const long r = ReadSome(buf + got, n - got);
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
    // A member that goes on past its stated size is stopped there: whatever it is, it is not
    // the member the listing described, and it may be a bomb that never ends.
    if (delivered_ + static_cast<std::int64_t>(got) > size_) {
      Fail(MoreThanStatedReason);
      return -1;
    }
  }
  delivered_ += static_cast<std::int64_t>(got);
  if (got < n && delivered_ < size_) {
    Fail(LessThanStatedReason);
    return -1;
  }
  // The last bytes are handed on only once the member is known to end with them, whole.
  if (delivered_ == size_ && !(ended_ = EndsHere())) return -1;
  return static_cast<long>(got);
}

}  // namespace vornis
