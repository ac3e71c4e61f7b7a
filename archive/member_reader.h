#pragma once
// One member of an archive, read as a stream: nothing is extracted to a file and the member is
// never held whole. The reader refuses what it must not read (a member too large for a
// cartridge image, an encrypted one) before reading a byte, and a member that yields more or
// fewer bytes than the archive states is a fault, found as soon as it shows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive_listing.h"
#include "common/byte_stream.h"

namespace vornis {

class ArchiveHandle;
class ZipMemberStream;

class MemberReader : public ByteStream {
 public:
  MemberReader();
  ~MemberReader() override;
  MemberReader(const MemberReader&) = delete;
  MemberReader& operator=(const MemberReader&) = delete;

  // Opens the archive at path again and moves to member, as listed from the file identity
  // names: straight to its bytes for a stored or deflated member of a zip the zip reader
  // listed, else through libarchive, header by header. False with Error() set when the member
  // cannot be read.
  bool Open(const std::string& path, const FileIdentity& identity, const ArchiveMember& member);
  // Reads up to n bytes, fewer only at the member's end: 0 there, -1 on a fault (Error()).
  long Read(std::uint8_t* buf, std::size_t n) override;
  std::int64_t Size() const { return size_; }
  // Why the member could not be read, in words (printable ASCII).
  const std::string& Error() const override { return error_; }

 private:
  bool Fail(std::string why);
  // The zip reader's way; false when it is not the way to this member (then libarchive's is).
  bool OpenZip(const std::string& path, const FileIdentity& identity, const ArchiveMember& member,
               bool& opened);
  long ReadSome(std::uint8_t* buf, std::size_t n);

  std::unique_ptr<ArchiveHandle> handle_;
  std::unique_ptr<ZipMemberStream> zip_;
  std::int64_t size_ = 0;
  std::int64_t delivered_ = 0;
  std::string error_;
};

// The reasons a member is refused, as the reader words them.
constexpr const char* TooLargeReason = "too large for a cartridge image";
constexpr const char* EncryptedReason = "encrypted";
constexpr const char* ArchiveChangedReason = "the archive changed while it was read";

}  // namespace vornis
