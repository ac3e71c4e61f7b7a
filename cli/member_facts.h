#pragma once
// The facts `info` tells of an image inside an archive, read from the member's stream in one
// pass, hashes included, as ReadImageFacts reads them from a file.

#include <string>

#include "cart/cart_info.h"
#include "cli/image_facts.h"
#include "common/byte_stream.h"

namespace vornis {

// stream: the member's bytes from its start, read to their end; a member that gives fewer or
// more bytes than info's size is "the archive changed while it was read".
Result<ImageFacts> ReadMemberFacts(ByteStream& stream, const CartInfoRecord& info,
                                   const HashPlan& plan = {});

}  // namespace vornis
