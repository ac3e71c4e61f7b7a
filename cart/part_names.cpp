#include "cart/part_names.h"

#include <sys/stat.h>

#include <cctype>

namespace vornis {
namespace {

constexpr const char* GdSuffix = ".078";

bool IsAlnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The name up to its last dot (the whole name when it has none).
std::string Base(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The Game Doctor's three-character id: the name's first letters and digits, upper case,
// padded with zeros.
std::string GdId(const std::string& name) {
  std::string id;
  for (const char c : Base(name))
    if (IsAlnum(c) && id.size() < 3) id.push_back(Upper(c));
  while (id.size() < 3) id.push_back('0');
  return id;
}

}  // namespace

std::vector<std::string> PartNames(PartNaming rule, const std::string& wholeName, int count,
                                   int imageMbit) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (rule == PartNaming::GameDoctorFiles) {
      names.push_back("SF" + std::to_string(imageMbit) + GdId(wholeName) +
                      static_cast<char>('A' + i) + GdSuffix);
    } else {
      names.push_back(Base(wholeName) + "." + std::to_string(i + 1));
    }
  }
  return names;
}

std::optional<PartSetNames> PartSetOf(const std::string& partName) {
  PartSetNames set;
  const std::size_t dot = partName.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string ext = partName.substr(dot + 1);
  if (ext.size() == 1 && ext[0] >= '1' && ext[0] <= '9') {
    set.Rule = PartNaming::NumberedSuffix;
    set.WholeName = partName.substr(0, dot);
    set.Index = ext[0] - '1';
    for (int i = 0; i < MaxParts; ++i)
      set.Names.push_back(set.WholeName + "." + std::to_string(i + 1));
    return set;
  }
  // SF, 1 or 2 digits, 3 letters or digits, the part's letter, ".078".
  const std::string base = partName.substr(0, dot);
  if (ext != "078" || base.size() < 7 || base.size() > 8 || Upper(base[0]) != 'S' ||
      Upper(base[1]) != 'F')
    return std::nullopt;
  const std::size_t digits = base.size() - 6;
  for (std::size_t i = 2; i < 2 + digits; ++i)
    if (!std::isdigit(static_cast<unsigned char>(base[i]))) return std::nullopt;
  for (std::size_t i = 2 + digits; i < base.size(); ++i)
    if (!IsAlnum(base[i])) return std::nullopt;
  const char letter = Upper(base.back());
  if (letter < 'A' || letter >= 'A' + MaxParts) return std::nullopt;
  set.Rule = PartNaming::GameDoctorFiles;
  set.Index = letter - 'A';
  const std::string stem = base.substr(0, base.size() - 1);
  const bool lower = std::islower(static_cast<unsigned char>(base.back())) != 0;
  for (int i = 0; i < MaxParts; ++i) {
    char l = static_cast<char>('A' + i);
    if (lower) l = static_cast<char>(std::tolower(static_cast<unsigned char>(l)));
    set.Names.push_back(stem + l + "." + ext);
  }
  set.WholeName = stem + "." + ext;
  return set;
}

namespace {

std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

std::vector<std::string> FindPartFiles(const std::string& partPath) {
  const auto [folder, name] = SplitFolder(partPath);
  const std::optional<PartSetNames> set = PartSetOf(name);
  if (!set) return {partPath};
  std::vector<std::string> found;
  for (const std::string& part : set->Names) {
    struct stat st {};
    if (::lstat((folder + part).c_str(), &st) != 0) break;
    found.push_back(folder + part);
  }
  return found;
}

std::optional<std::string> SetWholePath(const std::string& partPath) {
  const auto [folder, name] = SplitFolder(partPath);
  const std::optional<PartSetNames> set = PartSetOf(name);
  if (!set) return std::nullopt;
  return folder + set->WholeName;
}

}  // namespace vornis
