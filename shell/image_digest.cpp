#include "shell/image_digest.h"

#include "archive/member_reader.h"
#include "image_stream/read_image.h"

namespace vornis {
namespace {

// One buffer, whatever the image's size; a piece between two looks at the keys.
constexpr std::size_t PieceSize = 1 << 20;

}  // namespace

ImageReadResult ReadImageDigest(const std::string& name, const CartInfoRecord& info,
                                const HashPlan& plan, const DigestProgress& progress) {
  return ReadImageAt(name, info, plan, {.PieceSize = PieceSize, .Progress = progress});
}

ImageReadResult ReadMemberDigest(const std::string& archivePath, const ArchiveListing& listing,
                                 const ArchiveMember& member, const CartInfoRecord& info,
                                 const HashPlan& plan, const DigestProgress& progress) {
  MemberReader reader;
  if (Status opened = reader.Open(archivePath, listing.Identity, member); !opened)
    return ImageReadResult::Failure(ReadOutcome::Failed, std::move(opened.Error));
  if (reader.Size() != info.Identity.Size)
    return ImageReadResult::Failure(ReadOutcome::Failed, ArchiveChangedReason);
  return ReadImageStream(reader, info, plan, {.PieceSize = PieceSize, .Progress = progress},
                         ArchiveChangedReason);
}

}  // namespace vornis
