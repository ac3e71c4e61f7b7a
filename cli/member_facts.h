#pragma once
// The facts `info` tells of an image inside an archive, read from the member's stream in one
// pass, hashes included, as ReadImageFacts reads them from a file.

#include <string>

#include "archive/archive_listing.h"
#include "cart/cart_info.h"
#include "cli/image_facts.h"

namespace vornis {

// The empty text on success, else the reason in words.
std::string ReadMemberFacts(const std::string& archivePath, const ArchiveListing& listing,
                            const ArchiveMember& member, const CartInfoRecord& info,
                            ImageFacts& facts, const HashPlan& plan = {});

}  // namespace vornis
