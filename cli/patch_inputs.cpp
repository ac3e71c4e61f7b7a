#include "cli/patch_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "archive/archive_signature.h"
#include "archive/member_name.h"
#include "archive/member_walk.h"
#include "cart/probe_windows.h"
#include "patch/image_layout.h"
#include "patch/patch_files.h"
#include "patch/patch_kind.h"

namespace vornis {
namespace {

constexpr const char* NotAnArchive = "not an archive";

std::int64_t LimitOf(PatchInputRole role) {
  return role == PatchInputRole::Image ? MaxPatchTarget + PatchCopierHeaderSize : MaxPatchSize;
}

// Whether bytes are of the kind wanted: a patch by its signature, an image as the probe sees
// one.
bool OfKind(const std::vector<std::uint8_t>& bytes, PatchInputRole role) {
  if (role == PatchInputRole::Patch) return PatchKindOf(bytes) != PatchKind::Unknown;
  ProbeWindows windows(static_cast<std::int64_t>(bytes.size()));
  windows.Feed(bytes);
  int error = 0;
  return ProbeSourceImage(windows, error).has_value();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads the member's stream whole; false (with error set) on a fault or past limit.
bool ReadMember(MemberWalk& walk, const ArchiveMember& member, std::int64_t limit,
                std::vector<std::uint8_t>& bytes, std::string& error) {
  if (member.Size > limit) {
    error = "larger than " + std::to_string(limit >> 20) + " MiB";
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(member.Size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const long got = walk.Stream().Read(buffer, sizeof buffer);
    if (got < 0) {
      error = walk.Stream().Error();
      return false;
    }
    if (got == 0) return true;
    if (static_cast<std::int64_t>(bytes.size()) + got > limit) {
      error = "larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

// From the archive at path: the member named only, or else the one member of the kind wanted.
void FromArchive(PatchInputFile& input, const std::string& path,
                 const std::optional<std::string>& only, PatchInputRole role) {
  MemberWalk walk;
  if (!walk.Open(path)) {
    input.Error = walk.Error().empty() ? NotAnArchive : walk.Error();
    return;
  }
  input.Identity = walk.Identity();
  const char* kind = role == PatchInputRole::Image ? "image" : "patch";
  int found = 0;
  std::size_t members = 0;
  std::vector<std::uint8_t> bytes;
  while (const ArchiveMember* member = walk.Next()) {
    ++members;
    if (only && member->Path != *only) continue;
    std::string error;
    if (!ReadMember(walk, *member, LimitOf(role), bytes, error)) {
      if (only) {
        input.Error = MemberName(path, member->Path) + ": " + error;
        return;
      }
      continue;  // too large or unreadable: no candidate
    }
    if (!only && !OfKind(bytes, role)) continue;
    if (++found > 1) {
      input.Error = std::string("holds more than one ") + kind + "; name one as ARCHIVE#MEMBER";
      return;
    }
    input.Bytes = std::move(bytes);
    input.Shown = MemberName(path, member->Path);
    const std::string base = MemberBaseName(member->Path);
    // A base name no file may have (common/name_rule.h) places nothing, as none does.
    input.PlacedAs =
        MemberCopyNameRefusal(member->Path).empty() ? FolderOf(path) + base : std::string();
    if (only) break;
  }
  if (!walk.Error().empty()) {
    input.Error = walk.Error();
    return;
  }
  // A file whose first 512 bytes are zeros reads as a tar of nothing but its end mark: an
  // image whose first bank is empty is such a file. Nothing in it, it is taken for itself.
  if (members == 0 && !only) {
    input.Error = NotAnArchive;
    return;
  }
  if (found == 0) input.Error = only ? "no member " + *only : std::string("holds no ") + kind;
}

}  // namespace

PatchInputFile ReadPatchInput(const std::string& given, PatchInputRole role) {
  PatchInputFile input;
  input.Given = given;
  input.Shown = given;
  input.PlacedAs = given;
  if (const std::optional<MemberRef> ref = SplitMemberName(given)) {
    FromArchive(input, ref->Archive, ref->Member, role);
    return input;
  }
  ReadWhole read = ReadWholeFile(given, LimitOf(role));
  if (!read.Error.empty()) {
    // Too large to be read whole: an archive of that size may still hold what is wanted.
    struct stat st {};
    if (::stat(given.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > LimitOf(role)) {
      FromArchive(input, given, std::nullopt, role);
      if (input.Error.empty()) return input;
    }
    input.Error = read.Error;
    return input;
  }
  input.Identity = read.Identity;
  // A patch is told by its signature, which no archive has; an image only once the file is
  // known to be no archive, since the probe takes most files of a whole number of 512 bytes.
  if (role == PatchInputRole::Patch && OfKind(read.Bytes, role)) {
    input.Bytes = std::move(read.Bytes);
    return input;
  }
  PatchInputFile inner = input;
  FromArchive(inner, given, std::nullopt, role);
  if (inner.Error != NotAnArchive) return inner;
  input.Bytes = std::move(read.Bytes);  // the file itself; what it is not is told later
  return input;
}

}  // namespace vornis
