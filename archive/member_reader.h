#pragma once
// One member of an archive, read as a stream: nothing is extracted to a file and the member is
// never held whole. The reader refuses what it must not read (a member too large for a
// cartridge image, an encrypted one) before reading a byte, and a member that yields more or
// fewer bytes than the archive states, or whose stored CRC-32 does not agree, is a fault: the
// read that would hand on its last bytes fails instead, so nothing made of them is ever named.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive_members.h"
#include "common/byte_stream.h"
#include "common/posix_io.h"
#include "common/result.h"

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
  // names: straight to its bytes for a member of a zip the zip reader listed in a method it
  // reads, else through libarchive, header by header, every earlier entry read through where
  // the format keeps entries in solid blocks. The last libarchive reader used is kept open
  // where it stopped: a later member of the same archive goes on from there. Failed, with the
  // reason (also Error()), when the member cannot be read.
  Status Open(const std::string& path, const FileIdentity& identity, const ArchiveMember& member);
  // The same for a zip member, in the archive already open as file (st: its fstat). False with
  // Error() empty when this is not the way to the member (libarchive's is).
  bool OpenZip(UniqueFd file, const struct stat& st, const ArchiveMember& member);
  // The entry handle has just moved to, read from there: the handle stays its owner's.
  bool Attach(ArchiveHandle& handle, const ArchiveMember& member);

  // Reads up to n bytes, fewer only at the member's end: 0 there, -1 on a fault (Error()).
  long Read(std::uint8_t* buf, std::size_t n) override;
  std::int64_t Size() const { return size_; }
  // Why the member could not be read, in words (printable ASCII).
  const std::string& Error() const override { return error_; }

 private:
  bool OpenMember(const std::string& path, const FileIdentity& identity,
                  const ArchiveMember& member);
  bool Fail(std::string why);
  // Forgets the last member; false when it is refused from the listing alone.
  bool Begin(const ArchiveMember& member);
  long ReadSome(std::uint8_t* buf, std::size_t n);
  // After the stated size: the member must end there, its checks passed.
  bool EndsHere();

  std::unique_ptr<ArchiveHandle> owned_;
  // Where owned_ stands, to keep it for the next member of the archive.
  std::string keptPath_;
  FileIdentity keptIdentity_;
  std::size_t keptEntry_ = 0;
  ArchiveHandle* handle_ = nullptr;
  std::unique_ptr<ZipMemberStream> zip_;
  std::int64_t size_ = 0;
  std::int64_t delivered_ = 0;
  bool ended_ = false;  // the end was confirmed after the stated size
  std::string error_;
};

// The reasons a member is refused, as the reader words them.
constexpr const char* TooLargeReason = "too large for a cartridge image";
constexpr const char* EncryptedReason = "encrypted";
constexpr const char* ArchiveChangedReason = "the archive changed while it was read";
constexpr const char* MoreThanStatedReason = "holds more than its stated size";
constexpr const char* LessThanStatedReason = "holds less than its stated size";

}  // namespace vornis
