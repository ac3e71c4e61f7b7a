#include "tests/support/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "tests/support/file_bytes.h"

namespace vornis::test {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornis-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
  ::chmod(path_.c_str(), 0755);
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // Give back the permissions a test may have taken away, so removal works.
  ::chmod(path_.c_str(), 0755);
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ec);
}

bool TempDir::AddImage(const std::string& name, const mkimage::ImageRecipe& recipe) const {
  return mkimage::WriteImage(PathOf(name), recipe);
}

bool TempDir::AddFile(const std::string& name, const std::string& bytes) const {
  return mkimage::WriteFile(PathOf(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool TempDir::AddDir(const std::string& name) const {
  return ::mkdir(PathOf(name).c_str(), 0755) == 0;
}

bool TempDir::CopyIn(const std::string& source, const std::string& name) const {
  std::error_code ec;
  std::filesystem::copy_file(source, PathOf(name),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec && ::chmod(PathOf(name).c_str(), 0755) == 0;
}

bool TempDir::SetReadOnly(bool readOnly) const {
  return ::chmod(path_.c_str(), readOnly ? 0555 : 0755) == 0;
}

bool TempDir::Exists(const std::string& name) const {
  struct stat st {};
  return ::lstat(PathOf(name).c_str(), &st) == 0;
}

std::optional<std::vector<std::uint8_t>> TempDir::Read(const std::string& name) const {
  return ReadFileBytes(PathOf(name));
}

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::vector<std::uint8_t>> Contents() {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const std::string& name : Entries()) {
    std::error_code ec;
    files[name] = std::filesystem::is_regular_file(name, ec) ? ReadBytes(name) : Bytes{};
  }
  return files;
}

}  // namespace vornis::test
