#pragma once
// Writes a new file through a temporary file in the target's directory, so that a file of the
// target's name is replaced only by a complete copy and never by a partial one.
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

class TempFileWriter {
 public:
  TempFileWriter() = default;
  TempFileWriter(const TempFileWriter&) = delete;
  TempFileWriter& operator=(const TempFileWriter&) = delete;
  // Removes the temporary file unless it was renamed into place.
  ~TempFileWriter();

  // mode: the permission bits of the new file, which the umask narrows further. dir: the
  // directory the target is in, where the temporary file must be for the rename.
  int Create(mode_t mode, const std::string& dir = ".");
  // Stores all size bytes or fails: a write that stores nothing counts as a full disk.
  int WriteAll(const std::uint8_t* data, std::size_t size);
  // Starts writing what WriteAll stored since the last call out to the disk, without waiting
  // for it, so that Finish has little left to wait for.
  void StartWriteback();
  // Flushes the data to the disk and closes a named file, checking both.
  int Finish();
  // Names an unnamed file (hidden) and closes it, then renames the finished file over targetName (a
  // symbolic link there is replaced, not followed), then flushes the directory so the new name
  // survives a crash. With replace false, a name that is taken fails with EEXIST and stays as
  // it was; the temporary file is then the caller's to abandon.
  int Commit(const std::string& targetName, bool replace = true);
  // Closes and removes the temporary file, if any.
  void Abandon();

  const std::string& Path() const { return path_; }

 private:
  int CreateNamed(mode_t mode);
  std::string TempPath() const;
  int MoveOnto(const std::string& targetName, bool replace);
  int GiveName();
  int Close();

  UniqueFd fd_;
  std::int64_t written_ = 0;      // bytes stored so far
  std::int64_t writtenBack_ = 0;  // of which writeback has been started
  std::string path_;              // empty while the file has no name, or when there is no file
  std::string dir_ = ".";
};

}  // namespace vornis
