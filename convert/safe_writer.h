#pragma once
// Writes a new file through a temporary file in the current directory, so that a file of the
// target's name is replaced only by a complete copy and never by a partial one.
//
// The temporary file is created unnamed where the file system allows it and gets a hidden name
// only once its data is on the disk; elsewhere it is created under a hidden name at once. Either
// way it has the permissions of any new file, and a name it holds is registered with the exit
// path, so a file error or a terminating signal removes it.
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
  // Flushes the data to the disk and closes a named file, checking both.
  int Finish();
  // Names an unnamed file (hidden) and closes it, then renames the finished file over targetName (a
  // symbolic link there is replaced, not followed), then flushes the directory so the new name
  // survives a crash.
  int Commit(const std::string& targetName);
  // Closes and removes the temporary file, if any.
  void Abandon();

  const std::string& Path() const { return path_; }

 private:
  int GiveName();
  int Close();

  int fd_ = -1;
  std::string path_;  // empty while the file has no name, or when there is no file
};

}  // namespace vornis
