#include "archive/member_reader.h"

#include "archive/archive_handle.h"
#include "archive/entry_facts.h"
#include "archive/libarchive_api.h"

namespace vornis {

MemberReader::MemberReader() = default;
MemberReader::~MemberReader() = default;

bool MemberReader::Fail(std::string why) {
  error_ = std::move(why);
  handle_.reset();
  return false;
}

bool MemberReader::Open(const std::string& path, const FileIdentity& identity,
                        const ArchiveMember& member) {
  handle_.reset();
  error_.clear();
  size_ = member.Size;
  delivered_ = 0;
  // Refused from the listing alone, before the archive is opened.
  if (member.TooLarge()) return Fail(TooLargeReason);
  if (member.Encrypted) return Fail(EncryptedReason);

  std::string error;
  handle_ = ArchiveHandle::Open(path, error);
  if (!handle_) return Fail(error.empty() ? ArchiveChangedReason : error);
  if (handle_->Identity() != identity) return Fail(ArchiveChangedReason);
  archive_entry* e = nullptr;
  for (std::size_t place = 0; place <= member.Entry; ++place) {
    e = handle_->Next();
    if (e == nullptr) return Fail(handle_->AtEnd() ? ArchiveChangedReason : handle_->Fault());
  }
  if (LibArchive()->archive_entry_filetype(e) != AE_IFREG || EntryPath(e) != member.Path)
    return Fail(ArchiveChangedReason);
  if (LibArchive()->archive_entry_is_encrypted(e)) return Fail(EncryptedReason);
  return true;
}

long MemberReader::Read(std::uint8_t* buf, std::size_t n) {
  if (!handle_) return -1;
  std::size_t got = 0;
  while (got < n) {
    const long r = handle_->Read(buf + got, n - got);
    if (r < 0) {
      Fail(handle_->Fault());
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
    // A member that goes on past its stated size is stopped there: whatever it is, it is not
    // the member the listing described, and it may be a bomb that never ends.
    if (delivered_ + static_cast<std::int64_t>(got) > size_) {
      Fail("holds more than its stated size");
      return -1;
    }
  }
  delivered_ += static_cast<std::int64_t>(got);
  if (got < n && delivered_ < size_) {
    Fail("holds less than its stated size");
    return -1;
  }
  return static_cast<long>(got);
}

}  // namespace vornis
