#pragma once
// Writes a new file through a temporary file in the target's directory, so that a file of the
// target's name is replaced only by a complete copy and never by a partial one.
//
// Every step works relative to one descriptor of the directory, opened once before anything is
// created (WriteDirectory): a directory renamed or swapped for a symbolic link meanwhile cannot
// send the copy, or its temporary file, anywhere else.
//
// The temporary file is created unnamed where the file system allows it and gets a hidden name
// only once its data is on the disk; elsewhere, and where an unnamed file could not be given a
// name later (no /proc), it is created under a hidden name at once. A name it holds is
// registered with the exit path, so a file error or a terminating signal removes it.
// Every step returns 0 or the errno of its failure; the caller decides how to report it.

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

#include "common/posix_io.h"

namespace vornis {

// The directory a copy goes into, open for the whole write: readable where the user may read
// it, so that it can be flushed, else as a path only (a directory the user may write and search
// but not read).
class WriteDirectory {
 public:
  WriteDirectory() = default;
  WriteDirectory(const WriteDirectory&) = delete;
  WriteDirectory& operator=(const WriteDirectory&) = delete;

  // 0 or the errno of the failure; a name that is no directory is ENOTDIR. Every link on the
  // way is judged (OpenPath): one refused is EACCES, with RefusedLink true.
  int Open(const std::string& dir);
  // A descriptor opened elsewhere, borrowed: it stays open after this object goes.
  void Borrow(int fd);

  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  bool RefusedLink() const { return refusedLink_; }
  // Flushes the directory's entries to the disk where it is readable. A directory that cannot
  // be flushed is left as it is: the names in it are already what they should be.
  void Flush() const;

 private:
  int fd_ = -1;
  UniqueFd owned_;  // fd_ when it was opened here
  bool refusedLink_ = false;
};

// Bytes stored before the writer starts writing them back to the disk (StartWriteback).
constexpr std::int64_t WritebackStep = std::int64_t{8} << 20;

class TempFileWriter {
 public:
  TempFileWriter() = default;
  TempFileWriter(const TempFileWriter&) = delete;
  TempFileWriter& operator=(const TempFileWriter&) = delete;
  // Removes the temporary file unless it was renamed into place.
  ~TempFileWriter();

  // mode: the permission bits of the new file, which the umask narrows further. dir: the
  // directory the target is in, where the temporary file must be for the rename; it must stay
  // open until the writer is done.
  int Create(mode_t mode, const WriteDirectory& dir);
  // Stores all size bytes or fails: a write that stores nothing counts as a full disk.
  int WriteAll(const std::uint8_t* data, std::size_t size);
  // Stores up to size bytes read from fd at its own file position, copied inside the kernel
  // (copy_file_range): the number stored, 0 at the end of fd, or -errno with nothing stored
  // (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP: this pair of files cannot be copied so).
  std::int64_t CopyFrom(int fd, std::size_t size);
  // Makes the file, still empty, share length bytes of fd from offset on with it instead of
  // copying them (a reflink, FICLONERANGE), where the file system can: 0, or the errno why not
  // (EOPNOTSUPP, EXDEV, EINVAL, ...), with nothing stored. offset must be a multiple of the
  // file system's block and length must be one too or reach the end of fd.
  int CloneFrom(int fd, std::int64_t offset, std::int64_t length);
  // Whether the file is in memory (tmpfs, ramfs): nothing to write back, and the kernel's copy
  // costs about the same wherever in their pages the bytes land (on a disk's file system a
  // copy that moves the bytes within their pages costs the kernel two steps a page).
  bool InMemory() const { return inMemory_; }
  // Starts writing what was stored since the last call out to the disk, without waiting for
  // it, so that Finish has little left to wait for: once WritebackStep bytes are waiting, or
  // with all, whatever there is.
  void StartWriteback(bool all = false);
  // Reads back up to n of the bytes stored, from pos (a writer that checks what landed before
  // it is named): the number read, or -errno.
  std::int64_t ReadBack(std::uint8_t* buf, std::size_t n, std::int64_t pos) const;
  // Flushes the data to the disk and closes a named file, checking both.
  int Finish();
  // Names an unnamed file (hidden) and closes it, then renames the finished file over
  // targetName, a name in the directory (a symbolic link there is replaced, not followed),
  // then, with flushDirectory, flushes the directory where it can so the new name survives a
  // crash (a batch flushes each directory once, after its renames). With replace false, a name
  // that is taken fails with EEXIST and stays as it was; the temporary file is then the
  // caller's to abandon. Once the rename is done the result is 0.
  int Commit(const std::string& targetName, bool replace = true, bool flushDirectory = true);
  // Closes and removes the temporary file, if any.
  void Abandon();

  // The temporary file's name in the directory; empty while it has none.
  const std::string& Name() const { return name_; }

 private:
  int CreateNamed(mode_t mode);
  int MoveOnto(const std::string& targetName, bool replace);
  int GiveName();
  int Close();
  void Remember(std::string name);

  UniqueFd fd_;
  bool inMemory_ = false;
  std::int64_t written_ = 0;      // bytes stored so far
  std::int64_t writtenBack_ = 0;  // of which writeback has been started
  std::string name_;              // empty while the file has no name, or when there is no file
  const WriteDirectory* dir_ = nullptr;
};

}  // namespace vornis
