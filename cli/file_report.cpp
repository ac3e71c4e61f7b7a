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
  const std::vector<Database>& dbs = databases->Numbers();
  if (!MayMatch(dbs, size, 0)) return true;
  CartInfoRecord whole;
  whole.Identity.Size = size;
  HashPlan plan = HashPlanFor(dbs, size, 0);
  plan.RangeSha1 = false;
  ImageFacts facts;
  if (!TakeResult(ReadFactsFrom(fd, whole, plan, buffer, 0), facts, r.Error)) return false;
  if (!ConfirmRangesAt(fd, 0, dbs, facts.Hashes)) {
    r.Error = "changed while it was read";
    return false;
  }
  r.Facts = std::move(facts);
  r.Hashed = true;
  r.DatabasesRead = !dbs.empty();
  r.Match = databases->Match(r.Facts.Hashes);
  return true;
}

}  // namespace

namespace {

// One file's report, step by step, each step going on from where the last left the file: it is
// opened once, its start read once, and the archive reader asked at most once, at the first
// sign that the bytes may be an archive's.
class FileReading {
 public:
  FileReading(const std::string& given, DatabaseSet* databases, const ArchiveLook& look)
      : databases_(databases), look_(look), looked_(!look) {
    r_.Given = given;
    r_.Entry.Name = given;
    r_.Entry.Attr = AttrArchive;
    r_.Entry.Seq = 1;
    NotAnImage(r_);
  }

  // Opens the file; false, with the reason in the report, when it is none to read. Only a
  // regular file is opened: opening a device can act on it, and opening and closing a FIFO
  // kills the process writing into it. Every link on the way is judged, and the file is read
  // only through the descriptor of that one open.
  bool Open() {
    OpenedPath file = OpenPath(r_.Given, OpenAs::Reading);
    if (!file) {
      r_.Error = OpenErrorText(file);
      return false;
    }
    if (!file.IsRegular()) {
      r_.Error = S_ISDIR(file.Stat.st_mode) ? std::strerror(EISDIR) : "not a regular file";
      return false;
    }
    fd_ = std::move(file.Fd);
    opened_ = file.Stat;
    r_.Known = true;
    size_ = static_cast<std::int64_t>(opened_.st_size);
    r_.Entry.Size = size_;
    scan_ = ArchiveSignatureScan(size_);
    return true;
  }

  // The file's start, read once: the probe, the archive test and the pass all take it. True
  // when it may be an archive's, or could not be read (the archive reader decides then too).
  bool ReadStartMayBeArchive() {
    const auto bufferSize = static_cast<std::size_t>(
        std::clamp<std::int64_t>(size_, 1, static_cast<std::int64_t>(ImageReadBufferSize)));
    storage_ = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
    buffer_ = std::span(storage_.get(), bufferSize);
    const auto first = static_cast<std::size_t>(
        std::min<std::int64_t>(size_, static_cast<std::int64_t>(bufferSize)));
    const ssize_t got = first > 0 ? ReadAt(fd_.Get(), buffer_.data(), first, 0) : 0;
    readError_ = got < 0 ? errno : 0;
    have_ = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
    return !looked_ && (readError_ != 0 || scan_.StartMayBe(Start()));
  }

  // The archive reader's reports, when it takes the file for an archive; asked once.
  std::optional<std::vector<FileReport>> AsArchive() {
    if (looked_) return std::nullopt;
    looked_ = true;
    return look_(size_);
  }

  // False, with the reason in the report, when the start could not be read.
  bool StartRead() {
    if (readError_ != 0) r_.Error = std::strerror(readError_);
    return readError_ == 0;
  }

  // The probe on the start (and whatever else of the file it needs); true for an image.
  bool Probe() {
    image_ = ProbeSourceImage(StartedSource(fd_.Get(), size_, Start()), probeError_);
    return probeError_ == 0 && image_.has_value();
  }

  // For a file the probe took for no image: whether the rest of the file may be an archive's
  // (its end record found, or the probe's or the tail's reads failed).
  bool TailMayBeArchive() {
    if (looked_) return false;
    scan_.Feed(0, Start());
    return probeError_ != 0 ||
           !ScanTail(fd_.Get(), size_, static_cast<std::int64_t>(have_), buffer_, scan_) ||
           scan_.FoundZipEnd();
  }

  // What a file that is no image is: unreadable, or not an image, hashed whole where the
  // databases hold an entry it could be.
  void ReportNoImage() {
    if (probeError_ != 0) {
      r_.Error = std::strerror(probeError_);
      return;
    }
    r_.Kind = FileKind::NotAnImage;
    r_.Error = "not a cartridge image";
    // The archive test may have read the file's end into the buffer: read from the start.
    if (!IdentifyWhole(fd_.Get(), size_, databases_, buffer_, r_)) r_.Kind = FileKind::Unreadable;
  }

  // The image's facts in one pass through the hashing stream, the archive test fed on the way
  // when it is still open; false, with the reason in the report, when the pass failed.
  bool HashImage() {
    image_->Identity = IdentityOf(opened_);
    r_.Info = *image_;
    HashPlan plan;
    if (databases_ != nullptr)
      plan = HashPlanFor(databases_->Numbers(), r_.Info.Identity.Size - r_.Info.HeaderSize,
                         r_.Info.HeaderSize);
    plan.RangeSha1 = false;  // the file can be read again for the few ranges a match needs
    SeenBytes seen;
    if (!looked_)
      seen = [this](std::int64_t pos, std::span<const std::uint8_t> bytes) {
        scan_.Feed(pos, bytes);
      };
    return TakeResult(ReadFactsFrom(fd_.Get(), r_.Info, plan, buffer_, have_, seen), r_.Facts,
                      r_.Error);
  }

  // Whether the pass met a zip's end record: the file is an archive behind other bytes.
  bool FoundZipEnd() const { return scan_.FoundZipEnd(); }

  // The image matched against the databases (the ranges a match needs read again), then the
  // file closed: an error there is the file's.
  void MatchAndClose() {
    r_.Kind = FileKind::Image;
    if (databases_ != nullptr) {
      r_.DatabasesRead = !databases_->Numbers().empty();
      if (!ConfirmRangesAt(fd_.Get(), r_.Info.HeaderSize, databases_->Numbers(),
                           r_.Facts.Hashes)) {
        r_.Kind = FileKind::Unreadable;
        r_.Error = "changed while it was read";
        return;
      }
      r_.Match = databases_->Match(r_.Facts.Hashes);
    }
    // Linux closes the descriptor even when close is interrupted.
    if (const int err = fd_.Close(); err != 0) {
      r_.Kind = FileKind::Unreadable;
      r_.Error = std::strerror(err);
    }
  }

  std::vector<FileReport> Report() { return Alone(std::move(r_)); }

 private:
  std::span<const std::uint8_t> Start() const { return buffer_.first(have_); }

  DatabaseSet* databases_;
  const ArchiveLook& look_;
  bool looked_;
  FileReport r_;
  UniqueFd fd_;
  struct stat opened_ {};
  std::int64_t size_ = 0;
  std::unique_ptr<std::uint8_t[]> storage_;
  std::span<std::uint8_t> buffer_;
  std::size_t have_ = 0;
  int readError_ = 0;
  ArchiveSignatureScan scan_{0};
  int probeError_ = 0;
  std::optional<CartInfoRecord> image_;
};

}  // namespace

std::vector<FileReport> ReportOnFile(const std::string& given, const struct stat* named,
                                     DatabaseSet* databases, const ArchiveLook& look) {
  (void)named;  // the walk's look; the open looks again, by descriptor
  FileReading file(given, databases, look);
  if (!file.Open()) return file.Report();
  // A file whose bytes may be an archive's goes to the archive reader first, as it always has.
  if (file.ReadStartMayBeArchive())
    if (auto reports = file.AsArchive()) return std::move(*reports);
  if (!file.StartRead()) return file.Report();
  if (!file.Probe()) {
    if (file.TailMayBeArchive())
      if (auto reports = file.AsArchive()) return std::move(*reports);
    file.ReportNoImage();
    return file.Report();
  }
  const bool hashed = file.HashImage();
  if (!hashed || file.FoundZipEnd())
    if (auto reports = file.AsArchive()) return std::move(*reports);
  if (hashed) file.MatchAndClose();
  return file.Report();
}

FileReport ReportOn(const std::string& given, DatabaseSet* databases) {
  return std::move(ReportOnFile(given, nullptr, databases, {}).front());
}

}  // namespace vornis
