#include "cli/file_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "archive/archive_listing.h"
#include "archive/archive_signature.h"
#include "cart/probe_source.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"
#include "db/range_confirm.h"

namespace vornis {
namespace {

// The probe on the open file: what the pass has already read from the start is taken from
// its buffer, anything else read from the file (a large image's other header places).
class StartedSource : public ProbeSource {
 public:
  StartedSource(int fd, std::int64_t size, std::span<const std::uint8_t> start)
      : fd_(fd), size_(size), start_(start) {}
  std::int64_t Size() const override { return size_; }
  long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const override {
    if (pos >= 0 && static_cast<std::uint64_t>(pos) + n <= start_.size()) {
      std::memcpy(buf, start_.data() + pos, n);
      return static_cast<long>(n);
    }
    return static_cast<long>(vornis::ReadAt(fd_, buf, n, pos));
  }

 private:
  int fd_;
  std::int64_t size_;
  std::span<const std::uint8_t> start_;
};

// The one report, moved rather than copied into the list (a brace list copies).
std::vector<FileReport> Alone(FileReport&& r) {
  std::vector<FileReport> out;
  out.push_back(std::move(r));
  return out;
}

void NotAnImage(FileReport& r) {
  r.Info.FormatName = "Not an image";
  r.Info.Format = FormatNotAnImage;
}

// The rest of the archive test for a file the pass did not read to its end: the bytes from the
// tail's start on, after the `have` bytes already fed. False when they could not be read (the
// archive reader then decides, as MayBeArchive would have it).
bool ScanTail(int fd, std::int64_t size, std::int64_t have, std::span<std::uint8_t> buffer,
              ArchiveSignatureScan& scan) {
  for (std::int64_t pos = std::max(have, scan.TailStart()); pos < size && !scan.FoundZipEnd();) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(size - pos, static_cast<std::int64_t>(buffer.size())));
    const ssize_t got = ReadAt(fd, buffer.data(), want, pos);
    if (got <= 0) return false;
    scan.Feed(pos, buffer.first(static_cast<std::size_t>(got)));
    pos += got;
  }
  return true;
}

// A file the probe takes for no image, hashed whole and matched where the databases hold an
// entry it could be. False, with the reason in r.Error, when it could not be read.
bool IdentifyWhole(int fd, std::int64_t size, DatabaseSet* databases,
                   std::span<std::uint8_t> buffer, FileReport& r) {
  if (databases == nullptr || size <= 0 || size > MaxMemberSize) return true;
  const std::vector<Database>& dbs = databases->Databases();
  if (!MayMatch(dbs, size, 0)) return true;
  CartInfoRecord whole;
  whole.Identity.Size = size;
  HashPlan plan = HashPlanFor(dbs, size, 0);
  plan.RangeSha1 = false;
  ImageFacts facts;
  if (std::string error = ReadFactsFrom(fd, whole, facts, plan, buffer, 0); !error.empty()) {
    r.Error = std::move(error);
    return false;
  }
  if (!ConfirmRangesAt(fd, 0, dbs, facts.Hashes)) {
    r.Error = "changed while it was read";
    return false;
  }
  r.Facts = std::move(facts);
  r.Hashed = true;
  r.DatabasesRead = !dbs.empty();
  r.Match = MatchImage(dbs, r.Facts.Hashes);
  return true;
}

}  // namespace

std::vector<FileReport> ReportOnFile(const std::string& given, const struct stat* named,
                                     DatabaseSet* databases, const ArchiveLook& look) {
  FileReport r;
  r.Given = given;
  r.Entry.Name = given;
  r.Entry.Attr = AttrArchive;
  r.Entry.Seq = 1;
  NotAnImage(r);

  // Only a regular file is opened: opening a device can act on it, and opening and closing a
  // FIFO kills the process writing into it. Every link on the way is judged, and the file is
  // read only through the descriptor of that one open.
  (void)named;  // the walk's look; the open below looks again, by descriptor
  OpenedPath file = OpenPath(given, OpenAs::Reading);
  if (!file) {
    r.Error = OpenErrorText(file);
    return Alone(std::move(r));
  }
  if (!file.IsRegular()) {
    r.Error = S_ISDIR(file.Stat.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return Alone(std::move(r));
  }
  UniqueFd fd = std::move(file.Fd);
  const struct stat& opened = file.Stat;
  r.Known = true;
  const auto size = static_cast<std::int64_t>(opened.st_size);
  r.Entry.Size = size;

  // The file's start, read once: the probe, the archive test and the pass all take it.
  const auto bufferSize = static_cast<std::size_t>(
      std::clamp<std::int64_t>(size, 1, static_cast<std::int64_t>(ImageReadBufferSize)));
  const auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
  const std::span<std::uint8_t> buffer(storage.get(), bufferSize);
  const auto first =
      static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(bufferSize)));
  const ssize_t got = first > 0 ? ReadAt(fd.Get(), buffer.data(), first, 0) : 0;
  const int readError = got < 0 ? errno : 0;
  const auto have = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  const std::span<const std::uint8_t> start = buffer.first(have);

  // A file whose bytes may be an archive's goes to the archive reader first, as it always
  // has; bytes that cannot be read leave the decision to it too.
  ArchiveSignatureScan scan(size);
  bool looked = !look;
  const auto asArchive = [&]() -> std::optional<std::vector<FileReport>> {
    if (looked) return std::nullopt;
    looked = true;
    return look(size);
  };
  if (!looked && (readError != 0 || scan.StartMayBe(start)))
    if (auto reports = asArchive()) return std::move(*reports);
  if (readError != 0) {
    r.Error = std::strerror(readError);
    return Alone(std::move(r));
  }

  int probeError = 0;
  std::optional<CartInfoRecord> image =
      ProbeSourceImage(StartedSource(fd.Get(), size, start), probeError);
  if (probeError != 0 || !image) {
    if (!looked) {
      scan.Feed(0, start);
      if (probeError != 0 ||
          !ScanTail(fd.Get(), size, static_cast<std::int64_t>(have), buffer, scan) ||
          scan.FoundZipEnd())
        if (auto reports = asArchive()) return std::move(*reports);
    }
    if (probeError != 0) {
      r.Error = std::strerror(probeError);
    } else {
      r.Kind = FileKind::NotAnImage;
      r.Error = "not a cartridge image";
      // The archive test may have read the file's end into the buffer: read from the start.
      if (!IdentifyWhole(fd.Get(), size, databases, buffer, r)) {
        r.Kind = FileKind::Unreadable;
        return Alone(std::move(r));
      }
    }
    return Alone(std::move(r));
  }
  image->Identity = IdentityOf(opened);
  r.Info = *image;

  HashPlan plan;
  if (databases != nullptr)
    plan = HashPlanFor(databases->Databases(), r.Info.Identity.Size - r.Info.HeaderSize,
                       r.Info.HeaderSize);
  plan.RangeSha1 = false;  // the file can be read again for the few ranges a match needs
  SeenBytes seen;
  if (!looked)
    seen = [&scan](std::int64_t pos, std::span<const std::uint8_t> bytes) {
      scan.Feed(pos, bytes);
    };
  r.Error = ReadFactsFrom(fd.Get(), r.Info, r.Facts, plan, buffer, have, seen);
  if (!r.Error.empty() || scan.FoundZipEnd())
    if (auto reports = asArchive()) return std::move(*reports);
  if (!r.Error.empty()) return Alone(std::move(r));
  r.Kind = FileKind::Image;
  if (databases != nullptr) {
    r.DatabasesRead = !databases->Databases().empty();
    if (!ConfirmRangesAt(fd.Get(), r.Info.HeaderSize, databases->Databases(), r.Facts.Hashes)) {
      r.Kind = FileKind::Unreadable;
      r.Error = "changed while it was read";
      return Alone(std::move(r));
    }
    r.Match = MatchImage(databases->Databases(), r.Facts.Hashes);
  }
  // Linux closes the descriptor even when close is interrupted; an error is the file's.
  if (const int err = fd.Close(); err != 0) {
    r.Kind = FileKind::Unreadable;
    r.Error = std::strerror(err);
  }
  return Alone(std::move(r));
}

FileReport ReportOn(const std::string& given, DatabaseSet* databases) {
  return std::move(ReportOnFile(given, nullptr, databases, {}).front());
}

}  // namespace vornis
