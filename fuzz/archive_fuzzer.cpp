// Fuzzes the archive reader over any file contents: whether it is an archive, its listing, and
// every member read through the reader and the probe's windows, as the command line and the
// browser read them.
//
// Checked beyond crashes: a zip the zip reader settles is listed exactly as libarchive lists
// it, a member never yields more than its stated size, a member read to its end without a
// fault yields exactly that size, a refused member (too large, encrypted) yields nothing, every
// reason and fault is printable ASCII, and the probe on the windows of a member agrees with the
// probe on the same bytes held whole, wherever they were cut; and the one pass over the archive
// meets the listing's members in order, each with the bytes the reader gives it alone.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/member_reader.h"
#include "archive/member_walk.h"
#include "archive/zip_listing.h"
#include "cart/probe_source.h"
#include "cart/probe_windows.h"

namespace {

using vornis::ArchiveListing;
using vornis::ArchiveMember;

// Members are read this far at most: room for every probe window of a large image, while a
// bomb costs the fuzzer no more than this.
constexpr std::int64_t ReadLimit = std::int64_t{5} << 20;
constexpr std::size_t MembersRead = 8;

std::string path;

void RemoveFile() {
  if (!path.empty()) ::unlink(path.c_str());
}

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "archive fuzzer: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fault(what);
}

bool Printable(const std::string& text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The whole member in memory, as a source for the probe to read at positions.
class Held : public vornis::ProbeSource {
 public:
  explicit Held(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const override {
    if (pos >= Size()) return 0;
    const std::size_t got = std::min(n, bytes_.size() - static_cast<std::size_t>(pos));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos), got, buf);
    return static_cast<long>(got);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

void ReadMember(const ArchiveListing& listing, const ArchiveMember& m, std::size_t piece) {
  vornis::MemberReader reader;
  if (!reader.Open(path, listing.Identity, m)) {
    Check(Printable(reader.Error()), "a refusal that is not printable");
    Check(!reader.Error().empty(), "a refusal without a reason");
    return;
  }
  Check(!m.TooLarge() && !m.Encrypted, "a refused member was opened");
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> buffer(piece);
  std::optional<vornis::ProbeWindows> windows;
  if (m.Size >= 0) windows.emplace(m.Size);
  bool ended = false;
  while (static_cast<std::int64_t>(bytes.size()) < ReadLimit) {
    const long n = reader.Read(buffer.data(), buffer.size());
    if (n < 0) {
      Check(Printable(reader.Error()) && !reader.Error().empty(), "a fault without a reason");
      return;
    }
    if (n == 0) {
      ended = true;
      break;
    }
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    if (windows) windows->Feed(std::span(buffer).first(static_cast<std::size_t>(n)));
    Check(static_cast<std::int64_t>(bytes.size()) <= m.Size, "more bytes than the stated size");
  }
  if (!ended) return;
  Check(static_cast<std::int64_t>(bytes.size()) == m.Size, "a member that ended short");
  int heldError = 0, windowError = 0;
  const auto whole = vornis::ProbeSourceImage(Held(bytes), heldError);
  const auto seen = vornis::ProbeSourceImage(*windows, windowError);
  Check(heldError == 0 && windowError == 0, "a probe error on bytes in memory");
  Check(whole.has_value() == seen.has_value(), "the windows and the whole disagree");
  if (whole) {
    Check(whole->Format == seen->Format && whole->HeaderOffset == seen->HeaderOffset &&
              whole->RomName.view() == seen->RomName.view() &&
              whole->HeaderBytes == seen->HeaderBytes,
          "the windows read another header than the whole");
  }
}

bool SameListing(const ArchiveListing& a, const ArchiveListing& b) {
  if (a.IsArchive != b.IsArchive || a.Error != b.Error || a.Identity != b.Identity ||
      a.Members.size() != b.Members.size())
    return false;
  for (std::size_t i = 0; i < a.Members.size(); ++i) {
    const ArchiveMember &x = a.Members[i], &y = b.Members[i];
    if (x.Path != y.Path || x.Size != y.Size || x.Time != y.Time || x.Entry != y.Entry ||
        x.Encrypted != y.Encrypted)
      return false;
  }
  return true;
}

// The zip reader's listing, when it settles the file, beside libarchive's.
void CompareWithLibArchive() {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fault("cannot read the input");
  struct stat st {};
  std::optional<ArchiveListing> zip;
  if (::fstat(fd, &st) == 0) zip = vornis::ListZip(fd, st);
  ::close(fd);
  if (!zip) return;
  Check(SameListing(*zip, vornis::ListArchiveWithLibArchive(path)),
        "the zip reader and libarchive list the archive differently");
}

// A member's bytes up to ReadLimit, and whether it read to its end without a fault.
std::vector<std::uint8_t> ReadUpToLimit(vornis::ByteStream& s, bool& whole) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  whole = false;
  while (static_cast<std::int64_t>(bytes.size()) < ReadLimit) {
    const long n = s.Read(buffer, sizeof buffer);
    if (n < 0) return bytes;
    if (n == 0) {
      whole = true;
      return bytes;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

// A zip the zip reader leaves to libarchive (no central directory it can settle), which reads
// it as a stream of local headers: the end of a member that only a data descriptor tells is
// found by reading its data, which the listing's skip does not, so the two can meet other
// headers after the first member.
bool StreamedZip(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || std::memcmp(data, "PK\x03\x04", 4) != 0) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fault("cannot read the input");
  struct stat st {};
  const bool listed = ::fstat(fd, &st) == 0 && vornis::ListZip(fd, st).has_value();
  ::close(fd);
  return !listed;
}

// The one pass over the archive meets the listing's members in their order, and gives each of
// the first ones the bytes the reader gives it alone. A damaged archive may end elsewhere, and
// a streamed zip may part from the listing after its first member (StreamedZip).
void WalkAgrees(const ArchiveListing& listing, bool streamedZip) {
  vornis::MemberWalk walk;
  if (!walk.Open(path)) {
    Check(Printable(walk.Error()), "a walk fault that is not printable");
    return;
  }
  std::size_t i = 0;
  bool faulted = false;  // after a fault inside a member, libarchive may find the rest otherwise
  for (const ArchiveMember* m; (m = walk.Next()) != nullptr; ++i) {
    // Where the listing stopped at a fault, reading the members' data may find more beyond it
    // than libarchive's skip did.
    if (i >= listing.Members.size()) {
      Check(!listing.Error.empty() || faulted || streamedZip,
            "the walk meets more members than the listing");
      break;
    }
    if (faulted) break;
    const ArchiveMember& listed = listing.Members[i];
    const bool same = m->Path == listed.Path && m->Size == listed.Size && m->Entry == listed.Entry;
    if (!same && streamedZip && i > 0) break;
    Check(same, "the walk and the listing disagree on a member");
    if (i >= MembersRead) continue;
    bool walkedWhole = false, aloneWhole = false;
    const std::vector<std::uint8_t> walked = ReadUpToLimit(walk.Stream(), walkedWhole);
    Check(Printable(walk.Stream().Error()), "a member fault that is not printable");
    vornis::MemberReader reader;
    std::vector<std::uint8_t> alone;
    if (reader.Open(path, listing.Identity, listed)) alone = ReadUpToLimit(reader, aloneWhole);
    if (walkedWhole && aloneWhole)
      Check(walked == alone, "the walk and the reader give a member different bytes");
    if (walkedWhole)
      Check(static_cast<std::int64_t>(walked.size()) == m->Size,
            "a walked member that ended short");
  }
  // Where it ends is libarchive's to say: a damaged zip it reads as a stream may end sooner when
  // its members' data is read than when it is skipped.
  Check(Printable(walk.Error()), "a walk fault that is not printable");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/vornis-archive-fuzz-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) Fault("no temporary file");
  ::close(fd);
  path = name;
  std::atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) Fault("cannot write the input");
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n <= 0) Fault("cannot write the input");
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  CompareWithLibArchive();
  const ArchiveListing listing = vornis::ListArchive(path);
  Check(Printable(listing.Error), "a listing fault that is not printable");
  if (!listing.IsArchive) {
    Check(listing.Members.empty(), "members of no archive");
    return 0;
  }
  Check(listing.Members.size() <= vornis::MaxMembers, "more members than the limit");
  // The pieces vary with the input, so the windows are cut in many places.
  const std::size_t piece = 1 + (size * 7919) % 70000;
  for (std::size_t i = 0; i < listing.Members.size() && i < MembersRead; ++i)
    ReadMember(listing, listing.Members[i], piece);
  WalkAgrees(listing, StreamedZip(data, size));
  return 0;
}
