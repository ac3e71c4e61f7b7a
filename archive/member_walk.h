#pragma once
// Every regular-file member of an archive in the order it is stored, each one's bytes as a
// stream, from one opening of the archive read front to back: a solid 7z or a tar.gz is
// decompressed once however many members it holds. A zip the zip reader lists goes member by
// member from its directory, each straight to its bytes.

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "archive/archive_members.h"
#include "archive/member_reader.h"
#include "common/posix_io.h"

namespace vornis {

class ArchiveHandle;

class MemberWalk {
 public:
  MemberWalk();
  ~MemberWalk();
  MemberWalk(const MemberWalk&) = delete;
  MemberWalk& operator=(const MemberWalk&) = delete;

  // Opens the archive at path. False when it is not one (Error() empty) or cannot be read
  // (Error() says why).
  bool Open(const std::string& path);
  // The next member, or null at the end, or on a fault, after the members before it: then
  // Error() says why. What the caller did not read of the last member is passed over.
  const ArchiveMember* Next();
  // The last member's bytes, valid until the next Next. A member refused from its listing
  // (too large, encrypted) reads as a fault with the reason.
  MemberReader& Stream() { return reader_; }

  const FileIdentity& Identity() const { return identity_; }
  // For a zip with a TorrentZip comment, whether it holds (TorrentZipCommentHolds).
  std::optional<bool> TorrentZip() const { return torrentZip_; }
  // Why the archive could not be opened, or read to its end; empty otherwise.
  const std::string& Error() const { return error_; }

 private:
  const ArchiveMember* NextZip();
  const ArchiveMember* NextEntry();

  std::string path_;
  FileIdentity identity_;
  // The zip reader's listing, walked from its directory; or else libarchive's reader.
  bool zip_ = false;
  UniqueFd file_;
  struct stat st_ {};
  std::vector<ArchiveMember> members_;
  std::size_t next_ = 0;
  std::unique_ptr<ArchiveHandle> handle_;
  std::size_t entry_ = 0;  // entries of any kind handle_ has given
  std::size_t listed_ = 0;
  bool attached_ = false;  // reader_ reads the entry handle_ stands at
  ArchiveMember current_;
  MemberReader reader_;
  std::string error_;
  bool done_ = false;
  std::optional<bool> torrentZip_;
};

}  // namespace vornis
