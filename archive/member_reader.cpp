#include "archive/member_reader.h"

#include "archive/archive_handle.h"
#include "archive/entry_facts.h"
#include "archive/file_window.h"
#include "archive/libarchive_api.h"
#include "archive/regular_file.h"
#include "archive/zip_local_header.h"
#include "archive/zip_member.h"
#include "archive/zip_records.h"

namespace vornis {

MemberReader::MemberReader() = default;
MemberReader::~MemberReader() = default;

bool MemberReader::Fail(std::string why) {
  error_ = std::move(why);
  handle_.reset();
  zip_.reset();
  return false;
}

bool MemberReader::OpenZip(const std::string& path, const FileIdentity& identity,
                           const ArchiveMember& member, bool& opened) {
  const ZipPlace& place = member.Zip;
  if (place.Header < 0 || !ZipMemberStream::Reads(place.Method)) return false;
  std::string error;
  struct stat st {};
  UniqueFd file = OpenRegularFile(path, st, error);
  if (!file) {
    opened = Fail(error.empty() ? ArchiveChangedReason : error);
    return true;
  }
  if (IdentityOf(st) != identity) {
    opened = Fail(ArchiveChangedReason);
    return true;
  }
  // The local header again: the one listed, still the member's, its bytes where it says.
  FileWindow window(file.Get(), static_cast<std::int64_t>(st.st_size), std::size_t{1} << 18);
  const ZipDirectoryEntry listed{place.Header, place.Packed, place.Size, place.Crc,
                                 zip::TypeRegular | 0644};
  std::string name;
  const std::optional<ZipLocalEntry> local = ReadLocalHeader(window, listed, name, nullptr);
  if (!local || !local->Regular || name != member.Path || local->Method != place.Method ||
      local->Packed != place.Packed || local->Size != place.Size || local->Crc != place.Crc) {
    opened = Fail(ArchiveChangedReason);
    return true;
  }
  if (local->Encrypted) {
    opened = Fail(EncryptedReason);
    return true;
  }
  zip_ = std::make_unique<ZipMemberStream>(
      std::move(file),
      ZipMemberPlace{local->Data, place.Packed, place.Size, place.Crc, place.Method});
  opened = true;
  return true;
}

bool MemberReader::Open(const std::string& path, const FileIdentity& identity,
                        const ArchiveMember& member) {
  handle_.reset();
  zip_.reset();
  error_.clear();
  size_ = member.Size;
  delivered_ = 0;
  // Refused from the listing alone, before the archive is opened.
  if (member.TooLarge()) return Fail(TooLargeReason);
  if (member.Encrypted) return Fail(EncryptedReason);
  if (bool opened = false; OpenZip(path, identity, member, opened)) return opened;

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

long MemberReader::Read(std::uint8_t* buf, std::size_t n) {
  if (!handle_ && !zip_) return -1;
  std::size_t got = 0;
  while (got < n) {
    const long r = ReadSome(buf + got, n - got);
    if (r < 0) return -1;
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
