#pragma once
// A fresh directory for one run of the program, filled with the files a scenario needs, removed
// with everything in it when the test ends. Readable by every user, so the program can also run
// in it as an unprivileged user.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/mkimage/image_builder.h"

namespace vornis::e2e {

class FixtureDir {
 public:
  FixtureDir();
  ~FixtureDir();
  FixtureDir(const FixtureDir&) = delete;
  FixtureDir& operator=(const FixtureDir&) = delete;

  // Empty when the directory could not be made.
  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  // Each returns false on failure. Names are bytes, used as they are.
  bool AddImage(const std::string& name, const mkimage::ImageRecipe& recipe);
  bool AddFile(const std::string& name, const std::string& bytes);
  bool AddDir(const std::string& name);
  // A copy of the file at source, executable by everyone: a program another user may run
  // wherever the build lies.
  bool CopyIn(const std::string& source, const std::string& name);
  // Makes the directory itself read-only (true) or writable again (false).
  bool SetReadOnly(bool readOnly);

  bool Exists(const std::string& name) const;
  std::optional<std::vector<std::uint8_t>> Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace vornis::e2e
