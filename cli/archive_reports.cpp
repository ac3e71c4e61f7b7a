#include "cli/archive_reports.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "archive/member_name.h"
#include "archive/member_reader.h"
#include "archive/member_walk.h"
#include "archive_image/member_image.h"
#include "cli/member_facts.h"
#include "common/replay_stream.h"

namespace vornis {
namespace {

// What the window shows of a file that is not an image.
void NotAnImage(FileReport& r) {
  r.Kind = FileKind::NotAnImage;
  r.Error = "not a cartridge image";
  r.Info.FormatName = "Not an image";
  r.Info.Format = FormatNotAnImage;
}

FileReport MemberShell(const std::string& archive, const std::string& path, std::int64_t size) {
  FileReport r;
  r.Given = MemberName(archive, path);
  r.Entry = FileEntry{r.Given, AttrArchive, 0, size, 1};
  r.Known = true;
  return r;
}

// The SHA-1s of the ranges a chip-by-chip match still needs (db/match.h), from the member read
// again: the pass takes only their CRC-32s, so a member is read with one SHA-1 unless its
// chips' CRC-32s all agree with a software list's. False when it cannot be read again.
bool ConfirmMemberRanges(const std::string& archive, const FileIdentity& identity,
                         const ArchiveMember& m, std::int64_t imageStart,
                         const std::vector<Database>& databases, ImageHashes& hashes) {
  const std::vector<ByteRange> ranges = RangesToConfirm(databases, hashes);
  if (ranges.empty()) return true;
  MemberReader reader;
  if (!reader.Open(archive, identity, m)) return false;
  std::vector<std::unique_ptr<Sha1Stream>> sums;
  for (std::size_t i = 0; i < ranges.size(); ++i) sums.push_back(std::make_unique<Sha1Stream>());
  std::vector<std::uint8_t> buffer(1 << 16);
  std::int64_t pos = -imageStart;  // of the buffer's first byte, in the image
  for (long n; (n = reader.Read(buffer.data(), buffer.size())) != 0; pos += n) {
    if (n < 0) return false;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const std::int64_t from = std::max(pos, ranges[i].Offset);
      const std::int64_t to = std::min(pos + n, ranges[i].Offset + ranges[i].Size);
      if (from < to)
        sums[i]->Add(std::span(buffer).subspan(static_cast<std::size_t>(from - pos),
                                               static_cast<std::size_t>(to - from)));
    }
  }
  for (std::size_t i = 0; i < ranges.size(); ++i) hashes.SetRangeSha1(ranges[i], sums[i]->Digest());
  return true;
}

// The member the walk stands at: probed, then hashed from the same pass, the probe's bytes
// replayed from memory.
FileReport MemberReport(const std::string& archive, MemberWalk& walk, const ArchiveMember& m,
                        DatabaseSet* databases) {
  FileReport r = MemberShell(archive, m.Path, m.Size);
  r.TorrentZip = walk.TorrentZip();
  ReplayStream stream(walk.Stream(), MemberProbeReach(m));
  const MemberProbe probe = ProbeMemberStream(stream, walk.Identity(), m);
  if (!probe.Error.empty()) {
    r.Error = probe.Error;
    return r;
  }
  if (!probe.Image) {
    NotAnImage(r);
    // Hashed whole all the same where the databases hold an entry it could be.
    if (databases == nullptr || m.TooLarge() || m.Size <= 0 ||
        !MayMatch(databases->Numbers(), m.Size, 0))
      return r;
    CartInfoRecord whole;
    whole.Identity.Size = m.Size;
    stream.Rewind();
    HashPlan plan = HashPlanFor(databases->Numbers(), m.Size, 0);
    plan.RangeSha1 = false;
    ImageFacts facts;
    std::string error;
    if (!TakeResult(ReadMemberFacts(stream, whole, plan), facts, error) ||
        !ConfirmMemberRanges(archive, walk.Identity(), m, 0, databases->Numbers(), facts.Hashes)) {
      r.Kind = FileKind::Unreadable;
      r.Error = error.empty() ? ArchiveChangedReason : error;
      return r;
    }
    r.Facts = std::move(facts);
    r.Hashed = true;
    r.DatabasesRead = !databases->Numbers().empty();
    r.Match = databases->Match(r.Facts.Hashes);
    return r;
  }
  r.Info = *probe.Image;
  HashPlan plan;
  if (databases != nullptr)
    plan = HashPlanFor(databases->Numbers(), r.Info.Identity.Size - r.Info.HeaderSize,
                       r.Info.HeaderSize);
  plan.RangeSha1 = false;  // taken afterwards, only where a match needs them
  stream.Rewind();
  if (!TakeResult(ReadMemberFacts(stream, r.Info, plan), r.Facts, r.Error)) return r;
  r.Kind = FileKind::Image;
  if (databases != nullptr) {
    r.DatabasesRead = !databases->Numbers().empty();
    if (!ConfirmMemberRanges(archive, walk.Identity(), m, r.Info.HeaderSize, databases->Numbers(),
                             r.Facts.Hashes)) {
      r.Kind = FileKind::Unreadable;
      r.Error = ArchiveChangedReason;
      return r;
    }
    r.Match = databases->Match(r.Facts.Hashes);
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

// Every member of the archive at given, each reported as soon as it is read. Members that are
// not images wait, as a name and a size, until an image or a fault shows that the archive is
// reported member by member; an archive that turns out to hold neither is reported as one
// file that is no image. False when given is no archive after all (nothing reported).
bool ReportMembers(const std::string& given, std::int64_t size, DatabaseSet* databases,
                   const ReportSink& sink) {
  MemberWalk walk;
  if (!walk.Open(given)) {
    if (walk.Error().empty()) return false;
    sink(ArchiveFault(given, walk.Error()));
    return true;
  }
  // The waiting members' paths end to end, each with where it ends and its size: a few bytes
  // beyond the path for each of any number of them.
  std::string waitingPaths;
  std::vector<std::pair<std::size_t, std::int64_t>> waiting;
  bool any = false, shown = false;
  const auto showWaiting = [&] {
    shown = true;
    std::size_t from = 0;
    for (const auto& [end, memberSize] : waiting) {
      FileReport r = MemberShell(given, waitingPaths.substr(from, end - from), memberSize);
      from = end;
      NotAnImage(r);
      r.Tolerated = true;
      sink(r);
    }
    waiting = {};
    waitingPaths = {};
  };
  while (const ArchiveMember* m = walk.Next()) {
    any = true;
    FileReport r = MemberReport(given, walk, *m, databases);
    if (r.Kind == FileKind::NotAnImage && !r.Identified()) {
      if (!shown) {
        waitingPaths += m->Path;
        waiting.emplace_back(waitingPaths.size(), m->Size);
        continue;
      }
      r.Tolerated = true;
    } else if (!shown) {
      showWaiting();
    }
    sink(r);
  }
  if (!walk.Error().empty()) {
    if (!shown && !waiting.empty()) showWaiting();
    sink(ArchiveFault(given, walk.Error()));
    return true;
  }
  if (!any) return false;
  if (!shown) {
    // Like a file that is not an image: the archive itself, its size, "Not an image".
    FileReport r = ArchiveFault(given, {});
    r.Entry.Size = size;
    r.Known = true;
    NotAnImage(r);
    sink(r);
  }
  return true;
}

// ARCHIVE#MEMBER: the walk goes to the member named, passing over those before it.
void ReportNamedMember(const MemberRef& ref, const std::string& given, DatabaseSet* databases,
                       const ReportSink& sink) {
  MemberWalk walk;
  if (!walk.Open(ref.Archive)) {
    sink(ArchiveFault(given, walk.Error().empty() ? "not an archive" : walk.Error()));
    return;
  }
  bool any = false;
  while (const ArchiveMember* m = walk.Next()) {
    any = true;
    if (m->Path != ref.Member) continue;
    sink(MemberReport(ref.Archive, walk, *m, databases));
    return;
  }
  if (!walk.Error().empty()) {
    sink(ArchiveFault(given, walk.Error()));
    return;
  }
  sink(ArchiveFault(given, any ? "no such member" : "not an archive"));
}

}  // namespace

void ReportEach(const std::string& given, DatabaseSet* databases, const struct stat* named,
                const ReportSink& sink) {
  // A name that leads to a file names no member (SplitMemberName looks at it for itself).
  if (const std::optional<MemberRef> ref =
          named != nullptr ? std::nullopt : SplitMemberName(given)) {
    ReportNamedMember(*ref, given, databases, sink);
    return;
  }
  // Asked only when the file's bytes may be an archive's; most files are told by them alone.
  // The members go straight to the sink: the file's own report list stays empty.
  const ArchiveLook look = [&](std::int64_t size) -> std::optional<std::vector<FileReport>> {
    if (!ReportMembers(given, size, databases, sink)) return std::nullopt;
    return std::vector<FileReport>{};
  };
  for (const FileReport& r : ReportOnFile(given, named, databases, look)) sink(r);
}

std::vector<FileReport> ReportsOn(const std::string& given, DatabaseSet* databases,
                                  const struct stat* named) {
  std::vector<FileReport> reports;
  ReportEach(given, databases, named, [&](const FileReport& r) { reports.push_back(r); });
  return reports;
}

}  // namespace vornis
