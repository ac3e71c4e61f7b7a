/*
 * Searches a folder's zips for patches and returns them with their bytes. ZippedPatchesIn first
 * collects the files that start as a zip, then lists each one and reads only members whose name
 * and size fit. A zip or member that cannot be opened, listed or read is passed over without a
 * message, so an empty result is a normal outcome.
 */
#include "shell/zipped_patches.h"

#include <dirent.h>
#include <fcntl.h>

#include <cstring>
#include <memory>

#include "archive/archive_listing.h"
#include "archive/member_name.h"
#include "archive/member_reader.h"
#include "common/path_open.h"
#include "common/read_at.h"
#include "patch/patch_kind.h"
#include "patch/patch_numbers.h"

namespace vornis {
namespace {

// Only what follows the last dot counts: "fix.v2.IPS" gives "ips".
bool NamedAsPatch(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == "ips" || ext == "bps" || ext == "ups";
}

// A zip's local header signature at its start: "PK\3\4".
bool StartsAsZip(const std::string& dir, const char* name) {
  const std::string path = dir.empty() || dir == "." ? name : dir + "/" + name;
  const OpenedPath opened = OpenPath(path, OpenAs::Reading);
  if (!opened.IsOpenForReading()) return false;
  std::uint8_t head[4] = {};
  return ReadAt(opened.Fd.Get(), head, sizeof head, 0) == 4 && std::memcmp(head, "PK\3\4", 4) == 0;
}

// Succeeds only when the member yields exactly the size listed: too few bytes fail in the loop,
// and one byte too many fails at the last read. The buffer is allocated from that size, so the
// caller has to limit it first.
bool ReadMemberWhole(const std::string& archive, const ArchiveListing& listing,
                     const ArchiveMember& member, std::vector<std::uint8_t>& bytes) {
  MemberReader reader;
  if (!reader.Open(archive, listing.Identity, member)) return false;
  bytes.assign(static_cast<std::size_t>(member.Size), 0);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const long n = reader.Read(bytes.data() + got, bytes.size() - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  std::uint8_t more = 0;
  return reader.Read(&more, 1) == 0;
}

}  // namespace

ZippedPatches ZippedPatchesIn(const std::string& dir, const ImageCrcs* image) {
  ZippedPatches found;
  std::unique_ptr<DIR, int (*)(DIR*)> list(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
  if (!list) return found;
  std::vector<std::string> zips;
  // Some file systems do not report a type, and a link may lead to a zip, so both are let through
  // and the first bytes decide.
  while (const dirent* e = ::readdir(list.get()))
    if (e->d_type == DT_REG || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
      if (StartsAsZip(dir, e->d_name)) zips.emplace_back(e->d_name);
  for (const std::string& zip : zips) {
    const std::string path = dir.empty() || dir == "." ? zip : dir + "/" + zip;
    const ArchiveListing listing = ListArchive(path);
    if (!listing.IsArchive) continue;
    for (const ArchiveMember& member : listing.Members) {
      if (!NamedAsPatch(member.Path) || member.Encrypted || member.Size < 8 ||
          member.Size > MaxPatchSize)
        continue;
      std::vector<std::uint8_t> bytes;
      if (!ReadMemberWhole(path, listing, member, bytes)) continue;
      PatchFileEntry entry;
      entry.Name = MemberName(zip, member.Path);
      entry.Kind = PatchKindOf(bytes);
      if (entry.Kind == PatchKind::Unknown) continue;
      // An IPS states no source checksum, so only the other two kinds can be marked as made for
      // the image.
      if ((entry.Kind == PatchKind::Bps || entry.Kind == PatchKind::Ups) && bytes.size() >= 16) {
        entry.StatesSource = true;
        entry.SourceCrc = ReadStatedCrcs(bytes).Source;
        // The patch may state the checksum of either form of the image, so a match with one is
        // enough. Without an image nothing is marked.
        entry.ForThisImage = image != nullptr && (entry.SourceCrc == image->Plain ||
                                                  entry.SourceCrc == image->Headered);
      }
      // The bytes are moved last, after the kind and checksum were read from them, and the name is
      // used as the key before the entry itself is moved.
      found.Bytes.emplace(entry.Name, std::move(bytes));
      found.Entries.push_back(std::move(entry));
    }
  }
  return found;
}

}  // namespace vornis
