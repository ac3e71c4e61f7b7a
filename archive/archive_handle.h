#pragma once
// One archive opened for reading: the file, checked to be a regular file, and the reader of
// its format. Only formats and filters that are told by their own signature are read, so an
// image is never taken for an archive by chance, and no filter runs an outside program.

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "common/file_identity.h"
#include "common/posix_io.h"
#include "common/result.h"

struct archive;
struct archive_entry;

namespace vornis {

class ArchiveHandle {
 public:
  ~ArchiveHandle();
  ArchiveHandle(const ArchiveHandle&) = delete;
  ArchiveHandle& operator=(const ArchiveHandle&) = delete;

  // NotOne: the file is no archive the library reads (Error empty); Failed: it cannot be read
  // (Error says why, in words).
  enum class Opening : unsigned char { Opened, NotOne, Failed };
  using Opened = Result<std::unique_ptr<ArchiveHandle>, Opening>;

  // Opens path as an archive.
  static Opened Open(const std::string& path);
  // The same for a regular file already open (opened: its fstat).
  static Opened Open(UniqueFd file, const struct stat& opened);

  // The next entry of any kind, or null at the end or on a fault (then Fault() says why).
  archive_entry* Next();
  // Reads up to n bytes of the current entry: 0 at its end, -1 on a fault.
  long Read(void* buf, std::size_t n);
  // Passes over what is left of the current entry before the next Next. Where the format may
  // keep several entries in one compressed block (7z, rar, cab) the rest is read and dropped:
  // the library's own skip there loses its place inside a solid block and fails the entry
  // read after it. Elsewhere the library's skip (a seek where it can) is left to Next. False
  // on a fault (then Fault()).
  bool PassOverEntry();
  // What went wrong, in words.
  std::string Fault() const;
  // The entry ended without a fault after Next returned null.
  bool AtEnd() const { return atEnd_; }
  const FileIdentity& Identity() const { return identity_; }

  // What the read callbacks work on.
  struct Io {
    int Fd = -1;
    std::unique_ptr<unsigned char[]> Buffer;
    // How much the next read asks for: small after a seek, where a listing reads one header,
    // growing while the reading goes on in order.
    std::size_t Want = 0;
  };

 private:
  ArchiveHandle() = default;
  bool Start(bool raw);

  struct archive* a_ = nullptr;
  bool atEnd_ = false;
  bool entryOpen_ = false;  // Next gave an entry that PassOverEntry has not passed over
  FileIdentity identity_;
  Io io_;
};

// libarchive's words for a compression it cannot read, as the one message for it ("compression
// method 93 is not supported"): such a member is not damaged. Nothing for any other text.
std::optional<std::string> UnsupportedMethod(const char* text);

}  // namespace vornis
