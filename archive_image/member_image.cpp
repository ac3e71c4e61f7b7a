#include "archive_image/member_image.h"

#include <span>
#include <vector>

#include "archive/member_name.h"
#include "archive/member_reader.h"
#include "cart/header_place.h"
#include "cart/probe_windows.h"
#include "common/image_format.h"

namespace vornis {
namespace {

// The smallest image the probe takes: the design's fields at 0x7FC0 must fit.
constexpr std::int64_t SmallestImage = LoRomHeaderAt + 0x1C;

}  // namespace

MemberProbe ProbeMember(const std::string& archivePath, const ArchiveListing& listing,
                        const ArchiveMember& member) {
  MemberProbe out;
  if (member.TooLarge()) {
    out.Error = TooLargeReason;
    return out;
  }
  // The size rules need no byte of the member.
  if (member.Size < SmallestImage || member.Size % CopierHeaderSize != 0) return out;
  MemberReader reader;
  if (!reader.Open(archivePath, listing.Identity, member)) {
    out.Error = reader.Error();
    return out;
  }
  ProbeWindows windows(member.Size);
  std::vector<std::uint8_t> buffer(1 << 16);
  while (windows.Fed() < windows.NeededEnd()) {
    const long n = reader.Read(buffer.data(), buffer.size());
    if (n <= 0) {
      out.Error = n < 0 ? reader.Error() : "holds less than its stated size";
      return out;
    }
    windows.Feed(std::span(buffer).first(static_cast<std::size_t>(n)));
  }
  int fileError = 0;
  out.Image = ProbeSourceImage(windows, fileError);
  if (out.Image) {
    out.Image->Identity = listing.Identity;
    out.Image->Identity.Size = member.Size;
  }
  return out;
}

MemberConversion ConvertMember(const std::string& archivePath, const ArchiveListing& listing,
                               const ArchiveMember& member, const CartInfoRecord& image,
                               ImageFormat to, ConvertProgress& progress,
                               const ConvertPlacement& placement) {
  MemberConversion out;
  const std::string base = MemberBaseName(member.Path);
  if (base.empty()) {
    out.Result.Outcome = ConvertOutcome::RefusedNotProbedFile;
    out.Error = NoBaseNameReason;
    return out;
  }
  MemberReader reader;
  if (!reader.Open(archivePath, listing.Identity, member)) {
    out.Result.Outcome = ConvertOutcome::FileError;
    out.Error = reader.Error();
    return out;
  }
  ConvertRequest request;
  request.SourceName = base;
  request.From = image.Format;
  request.To = to;
  request.Source = image.Identity;
  request.Stream = &reader;
  ConvertPlacement where = placement;
  if (where.TargetDir.empty()) where.TargetDir = ".";
  out.Result = ConvertImage(request, progress, where);
  if (out.Result.Outcome == ConvertOutcome::FileError) out.Error = reader.Error();
  return out;
}

}  // namespace vornis
