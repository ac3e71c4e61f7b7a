#pragma once
// A cheap look at a file's first and last bytes before the archive reader is started: every
// format and compression the reader accepts is told by bytes at fixed places (its signature at
// the start, a zip's end record near the end, a tar header's checksum, the ISO 9660 volume
// descriptor at 32 KiB, a self-extracting program's own signature). A file that shows none of
// them cannot be taken by the reader, so it need not be offered to it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vornis {

// False only when the file at fd, of this size, can be no archive the reader accepts. True
// when it may be one, and whenever its bytes could not be read (the reader then decides).
bool MayBeArchive(int fd, std::int64_t size);

// The same test for a reader that passes over the file's bytes anyway (the command line hashes
// every image it reports), so that it costs no read of its own: the start alone tells the
// signatures, a tar header and the ISO descriptor; the zip end record is looked for as the
// last bytes go by. StartMayBe, then (when it said no) every byte of the file fed in order,
// then FoundZipEnd: together they say what MayBeArchive says of the same bytes.
class ArchiveSignatureScan {
 public:
  // How many of the file's first bytes StartMayBe needs (all of them when it is shorter).
  static constexpr std::size_t StartBytes = 32768 + 1 + 5;

  explicit ArchiveSignatureScan(std::int64_t size);
  // first: the file's bytes from position 0, at least min(size, StartBytes) of them. True when
  // they show the file may be an archive.
  bool StartMayBe(std::span<const unsigned char> first) const;
  // Where the zip end record is looked for from: bytes before it need not be fed.
  std::int64_t TailStart() const { return tailStart_; }
  // The file's bytes at position pos. Calls come in the order of the file, without a gap from
  // TailStart on; bytes before TailStart or past the size are passed over.
  void Feed(std::int64_t pos, std::span<const unsigned char> bytes);
  // Whether a zip end record lay in the bytes fed from TailStart on.
  bool FoundZipEnd() const { return found_; }

 private:
  std::int64_t size_;
  std::int64_t tailStart_;
  bool found_ = false;
  unsigned char carry_[3] = {};  // the last bytes fed, for a record cut between two feeds
  std::size_t carried_ = 0;
};

}  // namespace vornis
