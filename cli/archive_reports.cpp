#include "cli/archive_reports.h"

#include <sys/stat.h>

#include <algorithm>

#include "archive/archive_listing.h"
#include "archive/member_name.h"
#include "archive_image/member_image.h"
#include "cli/member_facts.h"

namespace vornis {
namespace {

// What the window shows of a file that is not an image.
void NotAnImage(FileReport& r) {
  r.Kind = FileKind::NotAnImage;
  r.Error = "not a cartridge image";
  r.Info.FormatName = "Not an image";
  r.Info.Format = FormatNotAnImage;
}

FileReport MemberReport(const std::string& archive, const ArchiveListing& listing,
                        const ArchiveMember& m, DatabaseSet* databases) {
  FileReport r;
  r.Given = MemberName(archive, m.Path);
  r.Entry = FileEntry{r.Given, AttrArchive, 0, m.Size, 1};
  r.Known = true;
  const MemberProbe probe = ProbeMember(archive, listing, m);
  if (!probe.Error.empty()) {
    r.Error = probe.Error;
    return r;
  }
  if (!probe.Image) {
    NotAnImage(r);
    return r;
  }
  r.Info = *probe.Image;
  HashPlan plan;
  if (databases != nullptr)
    plan = HashPlanFor(databases->Databases(), r.Info.Identity.Size - r.Info.HeaderSize,
                       r.Info.HeaderSize);
  r.Error = ReadMemberFacts(archive, listing, m, r.Info, r.Facts, plan);
  if (!r.Error.empty()) return r;
  r.Kind = FileKind::Image;
  if (databases != nullptr) {
    r.DatabasesRead = !databases->Databases().empty();
    r.Match = MatchImage(databases->Databases(), r.Facts.Hashes);
  }
  return r;
}

FileReport ArchiveFault(const std::string& archive, const std::string& error) {
  FileReport r;
  r.Given = archive;
  r.Entry = FileEntry{archive, AttrArchive, 0, 0, 1};
  r.Error = error;
  return r;
}

}  // namespace

std::vector<FileReport> ReportsOn(const std::string& given, DatabaseSet* databases,
                                  const struct stat* named) {
  // A name that leads to a file names no member (SplitMemberName looks at it for itself).
  if (const std::optional<MemberRef> ref =
          named != nullptr ? std::nullopt : SplitMemberName(given)) {
    const ArchiveListing listing = ListArchive(ref->Archive);
    if (!listing.IsArchive)
      return {ArchiveFault(given, listing.Error.empty() ? "not an archive" : listing.Error)};
    const auto m = std::find_if(listing.Members.begin(), listing.Members.end(),
                                [&](const ArchiveMember& a) { return a.Path == ref->Member; });
    if (m == listing.Members.end())
      return {ArchiveFault(given, listing.Error.empty() ? "no such member" : listing.Error)};
    return {MemberReport(ref->Archive, listing, *m, databases)};
  }

  // Asked only when the file's bytes may be an archive's; most files are told by them alone.
  const ArchiveLook look = [&](std::int64_t size) -> std::optional<std::vector<FileReport>> {
    const ArchiveListing listing = ListArchive(given);
    if (!listing.IsArchive) {
      if (!listing.Error.empty())
        return std::vector<FileReport>{ArchiveFault(given, listing.Error)};
      return std::nullopt;
    }
    std::vector<FileReport> reports;
    bool anyImage = false, anyFault = !listing.Error.empty();
    for (const ArchiveMember& m : listing.Members) {
      reports.push_back(MemberReport(given, listing, m, databases));
      anyImage = anyImage || reports.back().Kind == FileKind::Image;
      anyFault = anyFault || reports.back().Kind == FileKind::Unreadable;
    }
    if (!anyImage && !anyFault) {
      // Like a file that is not an image: the archive itself, its size, "Not an image".
      FileReport r = ArchiveFault(given, {});
      r.Entry.Size = size;
      r.Known = true;
      NotAnImage(r);
      return std::vector<FileReport>{r};
    }
    for (FileReport& r : reports) r.Tolerated = r.Kind == FileKind::NotAnImage;
    if (!listing.Error.empty()) reports.push_back(ArchiveFault(given, listing.Error));
    return reports;
  };
  return ReportOnFile(given, named, databases, look);
}

}  // namespace vornis
