#pragma once
// Writes a new file through a temporary file in the current directory, so that a file of the
// target's name is replaced only by a complete copy and never by a partial one.
//
// The temporary file is created exclusively with the permissions of any new file and is
// registered with the exit path at once, so a file error or a terminating signal removes it.
// Every step returns 0 or the errno of its failure; the caller decides how to report it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornis {

class TempFileWriter {
 public:
  TempFileWriter() = default;
  TempFileWriter(const TempFileWriter&) = delete;
  TempFileWriter& operator=(const TempFileWriter&) = delete;
  // Removes the temporary file unless it was renamed into place.
  ~TempFileWriter();

  int Create();
  // Stores all size bytes or fails: a write that stores nothing counts as a full disk.
  int WriteAll(const std::uint8_t* data, std::size_t size);
  // Flushes the data to the disk and closes the file, checking both.
  int Finish();
  // Renames the finished file over targetName (a symbolic link there is replaced, not
  // followed), then flushes the directory so the new name survives a crash.
  int Commit(const std::string& targetName);
  // Closes and removes the temporary file, if any.
  void Abandon();

  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;  // empty when there is no temporary file
};

}  // namespace vornis
