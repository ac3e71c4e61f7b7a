#include "convert/safe_writer.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/file_identity.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/program_exit.h"
#include "common/signals.h"

namespace vornis {
namespace {

// A name taken by another file is simply tried again with new random digits; this many
// collisions in a row mean something else is wrong.
constexpr int CreateAttempts = 100;

std::string RandomTempName() {
  static std::random_device entropy;
  char name[32];
  std::snprintf(name, sizeof name, ".vornis-%08x.tmp", static_cast<unsigned>(entropy()));
  return name;
}

// File systems that cannot sync (some network and special ones) say EINVAL; the data is then
// as safe as that file system can make it, which is no reason to refuse the conversion.
bool SyncFailed(int result) {
  return result != 0 && errno != EINVAL;
}

// The path an unnamed file is given its name through.
std::string ProcPath(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  return link;
}

// Whether the unnamed file behind fd can be given a name later: only through its /proc path,
// which a system without /proc mounted lacks.
bool CanBeNamed(int fd) {
  struct stat viaFd {
  }, viaProc{};
  return ::fstat(fd, &viaFd) == 0 && ::stat(ProcPath(fd).c_str(), &viaProc) == 0 &&
         SameFile(viaFd, viaProc);
}

// A file system that keeps its files in memory.
bool IsInMemory(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return type == TMPFS_MAGIC || type == RAMFS_MAGIC;
}

}  // namespace

int WriteDirectory::Open(const std::string& dir) {
  OpenedPath opened = OpenPath(dir.empty() ? "." : dir, OpenAs::Folder);
  refusedLink_ = opened.ForeignLink;
  if (!opened) return opened.Errno;
  owned_ = std::move(opened.Fd);
  fd_ = owned_.Get();
  return 0;
}

void WriteDirectory::Borrow(int fd) {
  owned_.Reset();
  fd_ = fd;
}

void WriteDirectory::Flush() const {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || (flags & O_PATH) != 0) return;
  ::fsync(fd_);
}

TempFileWriter::~TempFileWriter() {
  Abandon();
}

int TempFileWriter::Create(mode_t mode, const WriteDirectory& dir) {
  written_ = writtenBack_ = 0;
  dir_ = &dir;
  // Where the file system allows it, the copy has no name at all until it is complete: a
  // failure or a signal then leaves nothing behind, even in a directory that has meanwhile
  // become read-only.
  UniqueFd unnamed(::openat(dir.Fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  int err = 0;
  if (unnamed && CanBeNamed(unnamed.Get())) {
    fd_ = std::move(unnamed);
  } else if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL &&
             errno != ENOENT) {
    return errno;
  } else {
    err = CreateNamed(mode);
  }
  if (err == 0) inMemory_ = IsInMemory(fd_.Get());
  return err;
}

void TempFileWriter::Remember(std::string name) {
  name_ = std::move(name);
  RegisterTempFileAt(dir_->Fd(), name_);
}

int TempFileWriter::CreateNamed(mode_t mode) {
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    std::string name = RandomTempName();
    // A signal between the file's creation and its registration would leave it behind.
    const EndingSignalsHeld held;
    const int fd = ::openat(dir_->Fd(), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      fd_.Reset(fd);
      Remember(std::move(name));
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int TempFileWriter::WriteAll(const std::uint8_t* data, std::size_t size) {
  if (const int err = vornis::WriteAll(fd_.Get(), data, size)) return err;
  written_ += static_cast<std::int64_t>(size);
  return 0;
}

std::int64_t TempFileWriter::CopyFrom(int fd, std::size_t size) {
  for (;;) {
    const ssize_t n = ::copy_file_range(fd, nullptr, fd_.Get(), nullptr, size, 0);
    if (n >= 0) {
      written_ += n;
      return n;
    }
    if (errno != EINTR) return -errno;
  }
}

int TempFileWriter::CloneFrom(int fd, std::int64_t offset, std::int64_t length) {
  if (written_ != 0 || offset < 0 || length <= 0) return EINVAL;
  file_clone_range range{};
  range.src_fd = fd;
  range.src_offset = static_cast<std::uint64_t>(offset);
  range.src_length = static_cast<std::uint64_t>(length);
  range.dest_offset = 0;
  if (::ioctl(fd_.Get(), FICLONERANGE, &range) != 0) return errno;
  // Later writes, if any, go after the shared bytes; nothing is left to write back.
  if (::lseek(fd_.Get(), length, SEEK_SET) < 0) return errno;
  written_ = writtenBack_ = length;
  return 0;
}

void TempFileWriter::StartWriteback(bool all) {
  if (inMemory_ || written_ == writtenBack_) return;
  if (!all && written_ - writtenBack_ < WritebackStep) return;
  // Only a head start for the flush in Finish, which reports any error: a file system that
  // cannot do this simply leaves all the work to it.
  ::sync_file_range(fd_.Get(), writtenBack_, written_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
  writtenBack_ = written_;
}

std::int64_t TempFileWriter::ReadBack(std::uint8_t* buf, std::size_t n, std::int64_t pos) const {
  for (;;) {
    const ssize_t r = ::pread(fd_.Get(), buf, n, static_cast<off_t>(pos));
    if (r >= 0) return r;
    if (errno != EINTR) return -errno;
  }
}

int TempFileWriter::Finish() {
  if (SyncFailed(::fsync(fd_.Get()))) return errno;
  // An unnamed file stays open until Commit names it.
  return name_.empty() ? 0 : Close();
}

int TempFileWriter::Close() {
  // The descriptor is gone after close whatever it says, so EINTR is not retried.
  return fd_.Close();
}

int TempFileWriter::GiveName() {
  const std::string link = ProcPath(fd_.Get());
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    std::string name = RandomTempName();
    // As in CreateNamed: the name is registered before a signal can be handled. A signal that
    // comes during linkat is otherwise handled the moment it returns, before the registration.
    const EndingSignalsHeld held;
    if (::linkat(AT_FDCWD, link.c_str(), dir_->Fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      Remember(std::move(name));
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int TempFileWriter::MoveOnto(const std::string& targetName, bool replace) {
  const int dir = dir_->Fd();
  const char* from = name_.c_str();
  const char* to = targetName.c_str();
  if (replace) return ::renameat(dir, from, dir, to) != 0 ? errno : 0;
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that kind of rename: a new link is refused on a taken name just the
  // same, and the temporary name then goes.
  if (::linkat(dir, from, dir, to, 0) != 0) return errno;
  ::unlinkat(dir, from, 0);
  return 0;
}

int TempFileWriter::Commit(const std::string& targetName, bool replace, bool flushDirectory) {
  if (fd_) {
    // The unnamed file gets a hidden name of its own only now, just before the rename.
    if (const int err = GiveName()) return err;
    if (const int err = Close()) return err;
  }
  if (const int err = MoveOnto(targetName, replace)) return err;
  ForgetTempFile();
  name_.clear();
  // The copy is in place: a directory that cannot be flushed changes nothing about that.
  if (flushDirectory) dir_->Flush();
  return 0;
}

void TempFileWriter::Abandon() {
  fd_.Reset();
  if (!name_.empty()) {
    ::unlinkat(dir_->Fd(), name_.c_str(), 0);
    ForgetTempFile();
    name_.clear();
  }
}

}  // namespace vornis
