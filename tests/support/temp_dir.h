#pragma once
// A fresh temporary directory for one test, removed with everything in it when the test ends
// (whatever the test took write permission from). Readable by every user, so the program can
// also run in it as the unprivileged user. It is the working directory for its life; the
// previous one comes back afterwards.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/mkimage/image_builder.h"

namespace vornis::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  std::string operator/(const std::string& name) const { return PathOf(name); }

  // Each returns false on failure. Names are bytes, used as they are.
  bool AddImage(const std::string& name, const mkimage::ImageRecipe& recipe) const;
  bool AddFile(const std::string& name, const std::string& bytes) const;
  bool AddDir(const std::string& name) const;
  // A copy of the file at source, executable by everyone: a program another user may run
  // wherever the build lies.
  bool CopyIn(const std::string& source, const std::string& name) const;
  // Makes the directory itself read-only (true) or writable again (false).
  bool SetReadOnly(bool readOnly) const;

  bool Exists(const std::string& name) const;
  // The file's bytes; nullopt when it cannot be read.
  std::optional<std::vector<std::uint8_t>> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The names in the current directory, sorted.
std::vector<std::string> Entries();
// Every name in the current directory with its bytes; empty for what is not a regular file (a
// FIFO would block the reading).
std::map<std::string, std::vector<std::uint8_t>> Contents();

}  // namespace vornis::test
