#include "convert/convert_image.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "common/file_error.h"
#include "common/file_identity.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "convert/safe_writer.h"
#include "convert/target_name.h"

namespace vornis {
namespace {

// The copier header counts the data after it in blocks of this size.
constexpr std::int64_t CopierBlockSize = 8192;

// Permission bits a copy may take over from its source: never set-user-ID and the like.
constexpr mode_t CopiedModeBits = 0777;

// The directory part of a path ("." for a bare name, "/" for one in the root) and the name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The target's path: see ConvertPlacement::TargetDir.
std::string TargetPath(const ConvertRequest& request, const ConvertPlacement& placement) {
  const std::string extension =
      placement.Extension.empty() ? FormatExtension(request.To) : placement.Extension;
  const std::string& dir = placement.TargetDir;
  if (dir.empty()) return TargetName(request.SourceName, extension);
  const std::size_t slash = request.SourceName.rfind('/');
  const std::string name = TargetName(
      slash == std::string::npos ? request.SourceName : request.SourceName.substr(slash + 1),
      extension);
  if (dir == ".") return name;
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

bool IsProbedFile(const struct stat& st, const FileIdentity& probed) {
  return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == probed.Device &&
         static_cast<std::uint64_t>(st.st_ino) == probed.Inode;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Where in its page a byte lands: a copy that keeps this for every byte keeps the layout.
constexpr std::int64_t PageSize = 4096;

}  // namespace

// One conversion: the files it holds open and what it has done so far. Every early way out
// closes the source and removes the temporary file. It keeps its own request and placement, as
// a batch's copy outlives the caller's: a copy made (Make) waits, unnamed, for Flush and Publish.
class Conversion {
 public:
  Conversion(const ConvertRequest& request, ConvertProgress& progress,
             const ConvertPlacement& placement)
      : request_(request), progress_(&progress), placement_(placement) {
    result_.TargetName = TargetPath(request, placement);
    targetBase_ = SplitPath(result_.TargetName).second;
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Everything before the flush, through buffer (CopyChunkSize bytes): true when the copy is
  // complete and the source closed, false with the result set and nothing left behind.
  bool Make(std::uint8_t* buffer);
  // The copy's data to the disk: false with the result set and nothing left behind.
  bool Flush();
  // Its name, with the directory flushed or not: false with the result set.
  bool Publish(bool flushDirectory);

  const ConvertResult& Result() const { return result_; }
  const WriteDirectory& Directory() const { return dir_; }
  // The temporary file has a name (no unnamed files here): it cannot wait for others.
  bool Named() const { return !target_.Name().empty(); }
  std::int64_t Bytes() const { return headerWritten_ + dataLength_; }

 private:
  bool OpenSource();
  bool OpenTargetDirectory();
  bool CheckTarget();
  bool CheckSourceAfterCopy();
  bool WriteHeader();
  bool Copy(std::uint8_t* buffer);
  bool CopyReordered(std::uint8_t* buffer);
  bool Fail(int dosError, std::uint16_t site);
  bool FailErrno(int err, std::uint16_t site) {
    result_.Errno = err;
    return Fail(DosErrorFromErrno(err), site);
  }
  bool Refuse(ConvertOutcome why);
  // Up to n bytes of the source, fewer only at its end; -1 on a fault, with errno set.
  ssize_t ReadSource(std::uint8_t* buf, std::size_t n);

  const ConvertRequest request_;
  ConvertProgress* progress_;  // while the copy is made
  const ConvertPlacement placement_;
  ConvertResult result_;
  WriteDirectory dir_;
  std::string targetBase_;  // the target's name in dir_
  TempFileWriter target_;

  UniqueFd source_;    // the source, when it was opened here
  int sourceFd_ = -1;  // the source: source_, or the caller's
  struct stat sourceStat_ {};
  timespec changeTime_{};           // the source's time of last change, when its copy began
  std::int64_t skipped_ = 0;        // bytes of the source before the data (a copier header)
  std::int64_t headerWritten_ = 0;  // bytes written before the data
  std::int64_t dataLength_ = 0;     // bytes of data the copy must find
};

bool Conversion::Fail(int dosError, std::uint16_t site) {
  target_.Abandon();
  result_.Outcome = ConvertOutcome::FileError;
  result_.DosError = dosError;
  result_.Site = site;
  return false;
}

bool Conversion::Refuse(ConvertOutcome why) {
  result_.Outcome = why;
  return false;
}

// The source is opened once, and only when its name still leads to the file the probe read:
// a name swapped meanwhile for a link to another file, or for a device, is never copied. A
// caller that holds the file the probe read open hands it over, and nothing is opened.
bool Conversion::OpenSource() {
  if (request_.Stream != nullptr) {
    // A copy of a member is readable and writable by its owner and readable by others, as a
    // new file is: the archive's modes are the archive's, not the image's. Source names the
    // file the stream comes from, so a target of that file's name is refused as the source
    // itself rather than replace the archive the copy is read from.
    sourceStat_.st_mode = S_IFREG | 0644;
    sourceStat_.st_dev = static_cast<dev_t>(request_.Source.Device);
    sourceStat_.st_ino = static_cast<ino_t>(request_.Source.Inode);
    sourceStat_.st_size = static_cast<off_t>(request_.Source.Size);
    skipped_ = request_.From == FormatSuperMagicom ? CopierHeaderSize : 0;
    dataLength_ = std::max<std::int64_t>(0, request_.Source.Size - skipped_);
    return true;
  }
  if (request_.SourceFd >= 0) {
    sourceFd_ = request_.SourceFd;
  } else {
    // Opened by a walk that judges every link on the way, once: whatever the name leads to
    // later, the copy is made from this descriptor.
    OpenedPath opened = OpenPath(request_.SourceName, OpenAs::Reading);
    if (opened.ForeignLink) return Refuse(ConvertOutcome::RefusedForeignLink);
    // Another file in its place is refused, not opened: no access error for a file the user
    // never chose.
    if (!opened && opened.AtOpen && !IsProbedFile(opened.Stat, request_.Source))
      return Refuse(ConvertOutcome::RefusedNotProbedFile);
    if (!opened) return FailErrno(opened.Errno, SiteOpenSource);
    if (!IsProbedFile(opened.Stat, request_.Source))
      return Refuse(ConvertOutcome::RefusedNotProbedFile);
    source_ = std::move(opened.Fd);
    sourceFd_ = source_.Get();
  }
  if (::fstat(sourceFd_, &sourceStat_) != 0) return FailErrno(errno, SiteStatSource);
  if (!IsProbedFile(sourceStat_, request_.Source) || sourceStat_.st_size > request_.Source.Size)
    return Refuse(ConvertOutcome::RefusedNotProbedFile);
  // Cut short since the probe: copying it would leave a short image that looks finished.
  if (sourceStat_.st_size < request_.Source.Size) return Fail(ErrDiskRead, SiteReadSource);
  // Changed since the probe read it, though its size is the same.
  changeTime_ = sourceStat_.st_mtim;
  if (request_.SourceChanged && !SameTime(*request_.SourceChanged, changeTime_))
    return Refuse(ConvertOutcome::RefusedNotProbedFile);
  skipped_ = request_.From == FormatSuperMagicom ? CopierHeaderSize : 0;
  dataLength_ = std::max<std::int64_t>(0, sourceStat_.st_size - skipped_);
  // Read once from start to end: the kernel may read further ahead.
  ::posix_fadvise(sourceFd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

// The directory is opened once, before anything is created, and every later step goes through
// it: renaming it or putting a link in its place meanwhile changes nothing.
bool Conversion::OpenTargetDirectory() {
  if (placement_.TargetDirFd >= 0) {
    dir_.Borrow(placement_.TargetDirFd);
    return true;
  }
  const int err = dir_.Open(SplitPath(result_.TargetName).first);
  if (dir_.RefusedLink()) return Refuse(ConvertOutcome::RefusedForeignLink);
  return err == 0 || FailErrno(err, SiteStatTarget);
}

// The target's name may be the source's own, or another name of the same file (a hard link,
// or the file a symbolic link source leads to). A symbolic link at the target's name is itself
// replaced, so only what the name holds counts (lstat).
bool Conversion::CheckTarget() {
  const std::string& targetName = result_.TargetName;
  if (targetName == request_.SourceName) return Refuse(ConvertOutcome::RefusedSameFile);
  const char* base = targetBase_.c_str();
  struct stat targetStat {};
  if (::fstatat(dir_.Fd(), base, &targetStat, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT || FailErrno(errno, SiteStatTarget);
  }
  if (SameFile(sourceStat_, targetStat)) return Refuse(ConvertOutcome::RefusedSameFile);
  if (!placement_.ReplaceTarget) return Refuse(ConvertOutcome::RefusedTargetExists);
  // A file the user may not write is not replaced behind the user's back, as creating it
  // over the old one would have been refused.
  if (S_ISREG(targetStat.st_mode) && ::faccessat(dir_.Fd(), base, W_OK, AT_EACCESS) != 0 &&
      errno != ENOENT) {
    return FailErrno(errno, SiteCreateTarget);
  }
  return true;
}

ssize_t Conversion::ReadSource(std::uint8_t* buf, std::size_t n) {
  if (request_.Stream == nullptr) return ::read(sourceFd_, buf, n);
  errno = 0;
  const long got = request_.Stream->Read(buf, n);
  // A stream's fault is its own, in its own words; to the engine it is a read that failed.
  if (got < 0) errno = EIO;
  return got;
}

bool Conversion::WriteHeader() {
  if (request_.From == FormatSuperMagicom && request_.Stream != nullptr) {
    std::uint8_t skipped[CopierHeaderSize];
    if (ReadSource(skipped, sizeof skipped) != CopierHeaderSize) {
      return errno != 0 ? FailErrno(errno, SiteSkipHeader) : Fail(ErrDiskRead, SiteSkipHeader);
    }
  } else if (request_.Stream == nullptr) {
    // From the data's start, wherever a descriptor handed over was left.
    if (::lseek(sourceFd_, skipped_, SEEK_SET) < 0) return FailErrno(errno, SiteSkipHeader);
  }
  if (!request_.TargetHeader.empty()) {
    const std::vector<std::uint8_t>& header = request_.TargetHeader;
    if (const int err = target_.WriteAll(header.data(), header.size())) {
      return FailErrno(err, SiteWriteHeader);
    }
    headerWritten_ = static_cast<std::int64_t>(header.size());
  } else if (request_.From != FormatSuperMagicom && request_.To == FormatSuperMagicom) {
    std::uint8_t header[CopierHeaderSize];
    BuildCopierHeader(dataLength_, header);
    if (const int err = target_.WriteAll(header, sizeof header)) {
      return FailErrno(err, SiteWriteHeader);
    }
    headerWritten_ = CopierHeaderSize;
  }
  return true;
}

// How a copy's bytes get from the source into the temporary file.
enum class CopyWay {
  Clone,   // shared, not copied (a reflink): only where the layout is kept
  Kernel,  // copy_file_range: one copy, inside the kernel
  Buffer,  // read and write through the buffer: a stream, or a shifted copy on a disk
};

// The data the probe saw and not a byte more, in chunks cut where the bar's cells change (see
// ConvertProgress), or, with no bar, in chunks of the buffer's size. Reaching that size, or a
// pass that reads nothing, ends it and marks the final cell once more.
//
// A copy that keeps every byte where it was in its page (between the two headerless layouts)
// first asks the file system to share the blocks; the chunks and marks then follow as if they
// were copied, each at once. It is copied inside the kernel otherwise, as cp does. A copy that
// moves the bytes by a header's 512 bytes goes through the buffer on a disk's file system: the
// kernel's own copy then writes every page of the target in two pieces, which costs it more
// than a read and a write of whole pages (about 40 % more on ext4, measured). In memory
// (tmpfs) it is the other way round, and the kernel copies. Whatever the kernel cannot copy,
// or stops copying, goes through the buffer from there on.
bool Conversion::Copy(std::uint8_t* const buffer) {
  const ProgressCuts cuts(headerWritten_, sourceStat_.st_size, dataLength_);
  const bool cutAtCells = progress_->ShowsCells();
  const bool sameLayout = (skipped_ - headerWritten_) % PageSize == 0;
  CopyWay way = CopyWay::Buffer;  // an archive member comes through its stream
  if (request_.Stream == nullptr) {
    if (sameLayout && dataLength_ > 0 && target_.CloneFrom(sourceFd_, skipped_, dataLength_) == 0) {
      way = CopyWay::Clone;
    } else if (sameLayout || target_.InMemory()) {
      way = CopyWay::Kernel;
    }
  }
  std::int64_t pos = 0;
  int marked = -1;
  for (;;) {
    if (pos >= dataLength_) {
      progress_->Mark(cuts.CellAt(pos));
      break;
    }
    // With no bar to move, the kernel copies into memory all the rest in one call, as cp does.
    const std::int64_t step =
        way == CopyWay::Kernel && target_.InMemory() && !cutAtCells ? dataLength_ : CopyChunkSize;
    const std::int64_t cut = cutAtCells ? cuts.NextCut(pos, CopyChunkSize) : pos + step;
    const std::int64_t want = std::min(cut, dataLength_) - pos;
    std::int64_t have = way == CopyWay::Clone ? want : 0;
    bool atEnd = false;
    while (way == CopyWay::Kernel && have < want) {
      const std::int64_t n = target_.CopyFrom(sourceFd_, static_cast<std::size_t>(want - have));
      if (n > 0) {
        have += n;
      } else {
        // Nothing was copied by this call. Files the kernel cannot copy between go through the
        // buffer from here on; so do a failure and an early end (which some file systems
        // answer to a copy they cannot make), which the buffer's read or write then tells.
        way = CopyWay::Buffer;
      }
    }
    while (way == CopyWay::Buffer && have < want) {
      const ssize_t n =
          ReadSource(buffer, static_cast<std::size_t>(std::min(want - have, CopyChunkSize)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return FailErrno(errno, SiteReadSource);
      }
      if (n == 0) {
        atEnd = true;
        break;
      }
      if (const int err = target_.WriteAll(buffer, static_cast<std::size_t>(n))) {
        return FailErrno(err, SiteWriteData);
      }
      have += n;
    }
    if (have > 0) {
      target_.StartWriteback();
      pos += have;
    }
    const int cell = cuts.CellAt(pos);
    if (have > 0 && cell != marked) {
      progress_->Mark(cell);
      marked = cell;
    }
    if (atEnd) {
      progress_->Mark(cell);
      break;
    }
    if (!progress_->BetweenChunks()) {
      target_.Abandon();
      result_.Outcome = ConvertOutcome::Interrupted;
      return false;
    }
  }
  // A source cut short by someone else during the copy would leave a short image that looks
  // finished: that is a read that found fewer bytes than there were.
  if (pos < dataLength_) return Fail(ErrDiskRead, SiteReadSource);
  // The rest starts for the disk now, while a batch makes its other copies.
  target_.StartWriteback(true);
  return true;
}

// The data in the order DataOrder gives, a block at a time: read at its place from a file, or
// from a stream held whole first (a stream cannot go back). The bar's cells are marked as in
// Copy, by the bytes written so far.
bool Conversion::CopyReordered(std::uint8_t* const buffer) {
  const std::vector<std::uint32_t>& order = request_.DataOrder;
  const auto blocks = static_cast<std::int64_t>(order.size());
  if (blocks * DataOrderBlockSize != dataLength_) return Fail(ErrDiskRead, SiteReorderData);
  for (const std::uint32_t b : order)
    if (static_cast<std::int64_t>(b) >= blocks) return Fail(ErrDiskRead, SiteReorderData);
  std::vector<std::uint8_t> held;
  if (request_.Stream != nullptr) {
    if (dataLength_ > MaxReorderedData) return Fail(ErrDiskRead, SiteReorderData);
    held.resize(static_cast<std::size_t>(dataLength_));
    for (std::int64_t have = 0; have < dataLength_;) {
      const ssize_t n =
          ReadSource(held.data() + have, static_cast<std::size_t>(dataLength_ - have));
      if (n < 0) {
        if (errno == EINTR) continue;
        return FailErrno(errno, SiteReadSource);
      }
      if (n == 0) return Fail(ErrDiskRead, SiteReadSource);
      have += n;
    }
  }
  const ProgressCuts cuts(headerWritten_, sourceStat_.st_size, dataLength_);
  int marked = -1;
  std::int64_t sinceLook = 0;
  for (std::int64_t k = 0; k < blocks; ++k) {
    const std::int64_t from =
        static_cast<std::int64_t>(order[static_cast<std::size_t>(k)]) * DataOrderBlockSize;
    const std::uint8_t* bytes = nullptr;
    if (request_.Stream != nullptr) {
      bytes = held.data() + from;
    } else {
      std::int64_t have = 0;
      while (have < DataOrderBlockSize) {
        const ssize_t n = ::pread(sourceFd_, buffer + have,
                                  static_cast<std::size_t>(DataOrderBlockSize - have),
                                  static_cast<off_t>(skipped_ + from + have));
        if (n < 0) {
          if (errno == EINTR) continue;
          return FailErrno(errno, SiteReadSource);
        }
        // Cut short by someone else during the copy: a read that found fewer bytes.
        if (n == 0) return Fail(ErrDiskRead, SiteReadSource);
        have += n;
      }
      bytes = buffer;
    }
    if (const int err = target_.WriteAll(bytes, static_cast<std::size_t>(DataOrderBlockSize))) {
      return FailErrno(err, SiteWriteData);
    }
    const std::int64_t pos = (k + 1) * DataOrderBlockSize;
    if (const int cell = cuts.CellAt(pos); cell != marked) {
      progress_->Mark(cell);
      marked = cell;
    }
    if ((sinceLook += DataOrderBlockSize) >= CopyChunkSize) {
      sinceLook = 0;
      target_.StartWriteback();
      if (!progress_->BetweenChunks()) {
        target_.Abandon();
        result_.Outcome = ConvertOutcome::Interrupted;
        return false;
      }
    }
  }
  progress_->Mark(cuts.CellAt(dataLength_));
  target_.StartWriteback(true);
  return true;
}

// The copy holds the probed size; a source that has meanwhile grown (or been cut short after
// its bytes were read) is not the file that was probed, and its copy is not published. Nor is
// one written to in place, whatever its size: any write moves its modification time. Where the
// kernel keeps fine times for a file just looked at (Linux 6.13 on, most file systems) that
// holds to the nanosecond; elsewhere only a write in the same tick of its clock as the write
// before the copy began goes unseen. A source that only loses its name, or changes its modes,
// is the same bytes, and is copied.
bool Conversion::CheckSourceAfterCopy() {
  if (request_.Stream != nullptr) return true;  // read once, to the size it was said to have
  struct stat now {};
  if (::fstat(sourceFd_, &now) != 0) return FailErrno(errno, SiteStatSource);
  if (now.st_size < request_.Source.Size) return Fail(ErrDiskRead, SiteReadSource);
  if (now.st_size > request_.Source.Size || !IsProbedFile(now, request_.Source)) {
    target_.Abandon();
    return Refuse(ConvertOutcome::RefusedSourceGrew);
  }
  if (!SameTime(now.st_mtim, changeTime_)) {
    target_.Abandon();
    return Refuse(ConvertOutcome::RefusedSourceChanged);
  }
  return true;
}

bool Conversion::Make(std::uint8_t* buffer) {
  if (!OpenSource() || !OpenTargetDirectory() || !CheckTarget()) return false;
  if (const int err = target_.Create(sourceStat_.st_mode & CopiedModeBits, dir_)) {
    return FailErrno(err, SiteCreateTarget);
  }
  if (!WriteHeader()) return false;
  progress_->Begin();
  const bool copied =
      (request_.DataOrder.empty() ? Copy(buffer) : CopyReordered(buffer)) && CheckSourceAfterCopy();
  progress_ = nullptr;
  if (!copied) return false;
  if (source_) {
    if (const int err = source_.Close()) return FailErrno(err, SiteCloseSource);
  }
  return true;
}

bool Conversion::Flush() {
  if (const int err = target_.Finish()) return FailErrno(err, SiteFinishTarget);
  return true;
}

bool Conversion::Publish(bool flushDirectory) {
  const int err = target_.Commit(targetBase_, placement_.ReplaceTarget, flushDirectory);
  if (err == 0) return true;
  if (err == EEXIST && !placement_.ReplaceTarget) {
    // Taken by another file while the copy was made.
    target_.Abandon();
    return Refuse(ConvertOutcome::RefusedTargetExists);
  }
  return FailErrno(err, SiteCommitTarget);
}

void BuildCopierHeader(std::int64_t dataLength, std::uint8_t* out) {
  std::fill_n(out, CopierHeaderSize, std::uint8_t{0});
  const auto blocks = static_cast<std::uint64_t>(
      (std::max<std::int64_t>(0, dataLength) + CopierBlockSize - 1) / CopierBlockSize);
  out[0] = static_cast<std::uint8_t>(blocks & 0xFF);
  out[1] = static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
}

std::string TargetPathOf(const ConvertRequest& request, const ConvertPlacement& placement) {
  return TargetPath(request, placement);
}

bool IsForeignLink(const std::string& path) {
  return OpenPath(path, OpenAs::Looking).ForeignLink;
}

ConvertResult ConvertImage(const ConvertRequest& request, ConvertProgress& progress,
                           const ConvertPlacement& placement) {
  ConvertBatch batch;
  if (std::optional<ConvertResult> now = batch.Add(request, progress, placement)) return *now;
  return batch.Flush().front();
}

void ConvertBatch::FreeBuffer::operator()(std::uint8_t* p) const {
  std::free(p);
}

namespace {

// Descriptors left for everything else while copies wait: the standard streams, the source
// and directory of the copy being made, an archive and its members.
constexpr rlim_t SpareDescriptors = 16;

// How many copies may wait at once under the process's limit on open files: each holds two
// (its file and its directory).
std::size_t WaitingFilesAllowed() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return ConvertBatch::MaxWaitingFiles;
  if (limit.rlim_cur <= SpareDescriptors + 2) return 1;
  return std::min<std::size_t>(ConvertBatch::MaxWaitingFiles,
                               static_cast<std::size_t>((limit.rlim_cur - SpareDescriptors) / 2));
}

}  // namespace

ConvertBatch::ConvertBatch() : maxFiles_(WaitingFilesAllowed()) {}
ConvertBatch::~ConvertBatch() = default;

std::optional<ConvertResult> ConvertBatch::Add(const ConvertRequest& request,
                                               ConvertProgress& progress,
                                               const ConvertPlacement& placement) {
  auto conversion = std::make_unique<Conversion>(request, progress, placement);
  // Memory is asked for before anything is created: running out of it leaves nothing behind.
  // The buffer starts a page, so that of its two copies (from the source's pages, to the
  // target's) one keeps each byte's place in its page and the other moves it by a header's
  // 512 bytes. Anywhere else in its page, one of them would write a few bytes away from
  // where it reads, modulo the page: measured on AMD EPYC, a copy so placed runs at a third
  // of its speed (ext4, 1 GiB, headered to headerless: 1046 ms with the buffer 16 bytes into
  // its page, as malloc puts it, against 393 ms).
  if (!buffer_) {
    buffer_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(PageSize, CopyChunkSize)));
    if (!buffer_) throw std::bad_alloc();
  }
  if (!conversion->Make(buffer_.get())) return conversion->Result();
  waitingBytes_ += conversion->Bytes();
  named_ = conversion->Named();
  pending_.push_back(std::move(conversion));
  return std::nullopt;
}

bool ConvertBatch::ShouldFlush() const {
  return named_ || pending_.size() >= maxFiles_ || waitingBytes_ >= MaxWaitingBytes;
}

std::vector<ConvertResult> ConvertBatch::Flush() {
  // Every file's writeback started as it was made: the first flush waits for its own data and
  // much of the others', which then find little left to wait for. Each name is given only
  // after that file's own data is on the disk.
  std::vector<bool> flushed;
  for (const auto& c : pending_) flushed.push_back(c->Flush());
  std::vector<const WriteDirectory*> published;
  for (std::size_t i = 0; i < pending_.size(); ++i)
    if (flushed[i] && pending_[i]->Publish(false)) published.push_back(&pending_[i]->Directory());
  // Then each directory once, after all its renames, so the new names survive a crash.
  std::vector<std::pair<dev_t, ino_t>> done;
  for (const WriteDirectory* dir : published) {
    struct stat st {};
    if (::fstat(dir->Fd(), &st) == 0) {
      const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
      if (std::find(done.begin(), done.end(), id) != done.end()) continue;
      done.push_back(id);
    }
    dir->Flush();
  }
  std::vector<ConvertResult> results;
  for (const auto& c : pending_) results.push_back(c->Result());
  pending_.clear();
  waitingBytes_ = 0;
  named_ = false;
  return results;
}

}  // namespace vornis
