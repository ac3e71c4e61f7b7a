#pragma once
// How a member is named outside its archive: ARCHIVE#MEMBER, MEMBER being the path stored in
// the archive, and the base name a copy of it takes, which its path never turns into a place.

#include <optional>
#include <string>

namespace vornis {

constexpr char MemberMark = '#';

// "ARCHIVE#MEMBER".
std::string MemberName(const std::string& archive, const std::string& memberPath);

// The last part of the member's path, "/" and "\" both counting as separators, so that no path
// stored in an archive ("../../x.sfc", "/x.sfc", "a\..\x.sfc") can lead a copy anywhere but
// where the caller puts it. Empty when the path ends in no usable name ("dir/", "..").
std::string MemberBaseName(const std::string& memberPath);

// Why no copy can be named after the member, or the empty text: its path ends in no name
// (MemberBaseName is empty), or its base name is one no file of the program takes
// (common/name_rule.h: a control or format character, a leading "." or "-"...).
std::string MemberCopyNameRefusal(const std::string& memberPath);

struct MemberRef {
  std::string Archive;
  std::string Member;
};

// A name the user gave, read as ARCHIVE#MEMBER: at the first "#" whose left part is a regular
// file, the name itself leading to nothing. Nothing when the name is a file of its own (names
// may hold "#") or no part of it is a file.
std::optional<MemberRef> SplitMemberName(const std::string& given);

}  // namespace vornis
