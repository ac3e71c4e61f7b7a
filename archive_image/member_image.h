#pragma once
// An archive member as a cartridge image: the probe on the few windows of its stream it needs,
// and a conversion that streams it into a copy beside the archive. Nothing is extracted and no
// member is held whole.

#include <optional>
#include <string>

#include "archive/archive_listing.h"
#include "cart/cart_info.h"
#include "cart/copier_convert.h"
#include "common/byte_stream.h"
#include "convert/convert_image.h"

namespace vornis {

struct MemberProbe {
  // The image found, or nothing: then Error says why it could not be read, or is empty for a
  // member that is simply not an image. Identity is the archive's, with the member's size.
  std::optional<CartInfoRecord> Image;
  std::string Error;
};

MemberProbe ProbeMember(const std::string& archivePath, const ArchiveListing& listing,
                        const ArchiveMember& member);
// The same on the member's stream, from its start (archive: the archive's identity). It reads
// the first MemberProbeReach bytes at most: a ReplayStream keeping them lets the hashes or the
// copy be taken after it from the same pass.
MemberProbe ProbeMemberStream(ByteStream& stream, const FileIdentity& archive,
                              const ArchiveMember& member);
std::size_t MemberProbeReach(const ArchiveMember& member);

struct MemberConversion {
  ConvertResult Result;
  // Why the member could not be read, when it was its stream that failed (the Result is then
  // a FileError); empty otherwise.
  std::string Error;
};

// Converts the member the probe found to be image into the layout to, under the member's base
// name (MemberBaseName) with the new extension, in placement's directory (the current one
// when empty). A member with no usable base name is refused before anything is written.
MemberConversion ConvertMember(const std::string& archivePath, const ArchiveListing& listing,
                               const ArchiveMember& member, const CartInfoRecord& image,
                               const CopierConversion& plan, ConvertProgress& progress,
                               const ConvertPlacement& placement = {});

// The same from the member's stream, at its start.
MemberConversion ConvertMemberStream(ByteStream& stream, const ArchiveMember& member,
                                     const CartInfoRecord& image, ImageFormat to,
                                     ConvertProgress& progress,
                                     const ConvertPlacement& placement = {});

// The same into any copier layout, as plan (cart/copier_convert.h) says: its header, its
// extension and its order of blocks. A plan that refuses is refused with its reason.
MemberConversion ConvertMemberStream(ByteStream& stream, const ArchiveMember& member,
                                     const CartInfoRecord& image, const CopierConversion& plan,
                                     ConvertProgress& progress,
                                     const ConvertPlacement& placement = {});

// A conversion request's copier part from a plan: the layout, the header and the order.
void ApplyCopierPlan(const CopierConversion& plan, ConvertRequest& request,
                     ConvertPlacement& placement);

// The reason a member with no usable base name is refused.
constexpr const char* NoBaseNameReason = "has no name a copy can take";

}  // namespace vornis
