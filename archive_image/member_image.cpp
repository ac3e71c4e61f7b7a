/*
 * Finds a cartridge image in an archive member and converts it, working on the member's stream
 * from its start. The functions that take an archive path open a MemberReader and pass it to their
 * stream counterparts, where the work is done. The probe feeds the leading bytes to ProbeWindows
 * and returns a record; the conversion turns that record and a copier plan into a ConvertRequest
 * for ConvertImage. The probe uses up what it reads, so a conversion after it needs the stream at
 * its start again.
 */
#include "archive_image/member_image.h"

#include <algorithm>
#include <span>
#include <vector>

#include "archive/member_name.h"
#include "archive/member_reader.h"
#include "cart/header_place.h"
#include "cart/interleave.h"
#include "cart/probe_windows.h"
#include "common/image_format.h"

namespace vornis {
namespace {

// The smallest image the probe takes: the design's fields at 0x7FC0 must fit.
constexpr std::int64_t SmallestImage = LoRomHeaderAt + 0x1C;

}  // namespace

// An upper bound: the rule that the size be a multiple of CopierHeaderSize is not tested here, so
// the probe may turn the member away without reading it.
std::size_t MemberProbeReach(const ArchiveMember& member) {
  if (member.TooLarge() || member.Size < SmallestImage) return 0;
  return static_cast<std::size_t>(ProbeWindows(member.Size).NeededEnd());
}

MemberProbe ProbeMemberStream(ByteStream& stream, const FileIdentity& archive,
                              const ArchiveMember& member) {
  MemberProbe out;
  if (member.TooLarge()) {
    out.Error = TooLargeReason;
    return out;
  }
  // The size rules need no byte of the member.
  if (member.Size < SmallestImage || member.Size % CopierHeaderSize != 0) return out;
  ProbeWindows windows(member.Size);
  std::vector<std::uint8_t> buffer(1 << 16);
  while (windows.Fed() < windows.NeededEnd()) {
    // Never past the windows, so that a replay holds no more than they do.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(buffer.size()), windows.NeededEnd() - windows.Fed()));
    const long n = stream.Read(buffer.data(), want);
    // The loop still needs bytes here, so an end (0) means that the member is shorter than its
    // stated size.
    if (n <= 0) {
      out.Error = n < 0 ? stream.Error() : LessThanStatedReason;
      return out;
    }
    windows.Feed(std::span(buffer).first(static_cast<std::size_t>(n)));
  }
  int fileError = 0;
  out.Image = ProbeSourceImage(windows, fileError);
  if (out.Image) {
    // The identity goes first, as it brings the archive's size with it, which the member's then
    // replaces.
    out.Image->Identity = archive;
    out.Image->Identity.Size = member.Size;
  }
  return out;
}

MemberProbe ProbeMember(const std::string& archivePath, const ArchiveListing& listing,
                        const ArchiveMember& member) {
  MemberProbe out;
  if (member.TooLarge()) {
    out.Error = TooLargeReason;
    return out;
  }
  // The stream probe tests the same, but here it spares opening the archive for a member that
  // cannot be an image. Error stays empty, which means "not an image" and not a failure.
  if (member.Size < SmallestImage || member.Size % CopierHeaderSize != 0) return out;
  MemberReader reader;
  if (!reader.Open(archivePath, listing.Identity, member)) {
    out.Error = reader.Error();
    return out;
  }
  return ProbeMemberStream(reader, listing.Identity, member);
}

MemberConversion ConvertMemberStream(ByteStream& stream, const ArchiveMember& member,
                                     const CartInfoRecord& image, ImageFormat to,
                                     ConvertProgress& progress, const ConvertPlacement& placement) {
  return ConvertMemberStream(stream, member, image,
                             PlanCopierConversion(image, member.Size, DesignTarget(to)), progress,
                             placement);
}

void ApplyCopierPlan(const CopierConversion& plan, ConvertRequest& request,
                     ConvertPlacement& placement) {
  // The plan's order of blocks is handed on as it is, so both sides must mean blocks of one size,
  // or the same order would pick out other bytes.
  static_assert(DataOrderBlockSize == InterleaveBlockSize);
  request.To = plan.To;
  request.TargetHeader = plan.Header;
  request.DataOrder = plan.DataOrder;
  // A plan without an extension leaves the one the caller put in placement.
  if (!plan.Extension.empty()) placement.Extension = plan.Extension;
}

MemberConversion ConvertMemberStream(ByteStream& stream, const ArchiveMember& member,
                                     const CartInfoRecord& image, const CopierConversion& plan,
                                     ConvertProgress& progress, const ConvertPlacement& placement) {
  MemberConversion out;
  // Both refusals come before the stream is touched, so nothing has been read or written when they
  // return.
  if (!plan.Refusal.empty()) {
    out.Result.Outcome = ConvertOutcome::RefusedNotProbedFile;
    out.Error = plan.Refusal;
    return out;
  }
  if (std::string why = MemberCopyNameRefusal(member.Path); !why.empty()) {
    out.Result.Outcome = ConvertOutcome::RefusedNotProbedFile;
    out.Error = std::move(why);
    return out;
  }
  const std::string base = MemberBaseName(member.Path);
  ConvertRequest request;
  request.SourceName = base;
  request.From = image.Format;
  request.Source = image.Identity;
  request.Stream = &stream;
  // A copy, because the plan may set the extension and the caller's placement is const.
  ConvertPlacement where = placement;
  ApplyCopierPlan(plan, request, where);
  if (where.TargetDir.empty()) where.TargetDir = ".";
  out.Result = ConvertImage(request, progress, where);
  // With any other outcome Error stays empty and the Result alone tells what happened.
  if (out.Result.Outcome == ConvertOutcome::FileError) out.Error = stream.Error();
  return out;
}

MemberConversion ConvertMember(const std::string& archivePath, const ArchiveListing& listing,
                               const ArchiveMember& member, const CartInfoRecord& image,
                               const CopierConversion& plan, ConvertProgress& progress,
                               const ConvertPlacement& placement) {
  MemberConversion out;
  // Tested again in the stream version, but here before the archive is opened. The plan's own
  // refusal is seen only after opening, so an unusable name or a failed Open is reported ahead of
  // it.
  if (std::string why = MemberCopyNameRefusal(member.Path); !why.empty()) {
    out.Result.Outcome = ConvertOutcome::RefusedNotProbedFile;
    out.Error = std::move(why);
    return out;
  }
  // The request holds only a pointer to this reader, which lives until the conversion has
  // returned.
  MemberReader reader;
  if (!reader.Open(archivePath, listing.Identity, member)) {
    out.Result.Outcome = ConvertOutcome::FileError;
    out.Error = reader.Error();
    return out;
  }
  return ConvertMemberStream(reader, member, image, plan, progress, placement);
}

}  // namespace vornis
