#include "archive/member_name.h"

#include <sys/stat.h>

#include "common/name_rule.h"

namespace vornis {

std::string MemberName(const std::string& archive, const std::string& memberPath) {
  return archive + MemberMark + memberPath;
}

std::string MemberBaseName(const std::string& memberPath) {
  const std::size_t cut = memberPath.find_last_of("/\\");
  std::string base = cut == std::string::npos ? memberPath : memberPath.substr(cut + 1);
  if (base == "." || base == "..") base.clear();
  return base;
}

std::string MemberCopyNameRefusal(const std::string& memberPath) {
  const std::string base = MemberBaseName(memberPath);
  if (base.empty()) return "has no name a copy can take";
  const std::string why = RefusedNameReason(base);
  return why.empty() ? why : "its name cannot name a copy: " + why;
}

std::optional<MemberRef> SplitMemberName(const std::string& given) {
  struct stat st {};
  if (::lstat(given.c_str(), &st) == 0) return std::nullopt;
  for (std::size_t mark = given.find(MemberMark); mark != std::string::npos;
       mark = given.find(MemberMark, mark + 1)) {
    const std::string archive = given.substr(0, mark);
    if (!archive.empty() && ::stat(archive.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return MemberRef{archive, given.substr(mark + 1)};
  }
  return std::nullopt;
}

}  // namespace vornis
