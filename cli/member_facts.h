#pragma once
// The facts `info` tells of an image inside an archive, read from the member's stream in one
// pass, hashes included, as ReadImageFacts reads them from a file.

#include <string>

#include "archive/archive_members.h"
#include "cart/cart_info.h"
#include "cli/image_facts.h"
#include "common/byte_stream.h"

namespace vornis {

// The empty text on success, else the reason in words. stream: the member's bytes from its
// start, read to their end.
std::string ReadMemberFacts(ByteStream& stream, const ArchiveMember& member,
                            const CartInfoRecord& info, ImageFacts& facts,
                            const HashPlan& plan = {});

}  // namespace vornis
