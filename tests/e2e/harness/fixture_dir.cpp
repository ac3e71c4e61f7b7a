#include "tests/e2e/harness/fixture_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vornis::e2e {

FixtureDir::FixtureDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vornis-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  chmod(path_.c_str(), 0755);
}

FixtureDir::~FixtureDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Whatever a test made read-only must be writable again to be removed.
  chmod(path_.c_str(), 0755);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  std::filesystem::remove_all(path_, ec);
}

bool FixtureDir::AddImage(const std::string& name, const mkimage::ImageRecipe& recipe) {
  return mkimage::WriteImage(PathOf(name), recipe);
}

bool FixtureDir::AddFile(const std::string& name, const std::string& bytes) {
  return mkimage::WriteFile(PathOf(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool FixtureDir::AddDir(const std::string& name) {
  return mkdir(PathOf(name).c_str(), 0755) == 0;
}

bool FixtureDir::CopyIn(const std::string& source, const std::string& name) {
  std::error_code ec;
  std::filesystem::copy_file(source, PathOf(name),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec && chmod(PathOf(name).c_str(), 0755) == 0;
}

bool FixtureDir::SetReadOnly(bool readOnly) {
  return chmod(path_.c_str(), readOnly ? 0555 : 0755) == 0;
}

bool FixtureDir::Exists(const std::string& name) const {
  struct stat st {};
  return lstat(PathOf(name).c_str(), &st) == 0;
}

std::optional<std::vector<std::uint8_t>> FixtureDir::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

}  // namespace vornis::e2e
