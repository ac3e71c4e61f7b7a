#pragma once
// A fresh temporary directory that is the working directory for the life of a test; the
// previous working directory comes back and the directory is removed afterwards.

#include <filesystem>
#include <string>

namespace vornis::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace vornis::testing
