#pragma once
// The details window's read of an image: the hashing stream (image_stream/read_image.h) fed
// from the file or the member in pieces of 1 MiB, telling progress and asking whether to go on
// between them, so a large image can be watched and Ctrl+C still ends the program while it is
// read.

#include <cstdint>
#include <functional>
#include <string>

#include "archive/archive_listing.h"
#include "cart/cart_info.h"
#include "db/image_hashes.h"
#include "image_stream/image_stream.h"

namespace vornis {

// Called after each piece with the image bytes read so far; false stops the read.
using DigestProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Reads the image at name, which the probe found to be info, hashing what plan asks beyond it.
// A file that is no longer the one the probe read is refused rather than described wrongly.
ImageReadResult ReadImageDigest(const std::string& name, const CartInfoRecord& info,
                                const HashPlan& plan, const DigestProgress& progress);

// The same read of member of the archive at archivePath, listed as listing, through its stream:
// nothing is extracted. A member the reader refuses (too large, encrypted) or whose stream
// fails (a damaged archive, one changed since it was listed) is Failed with the reader's words.
ImageReadResult ReadMemberDigest(const std::string& archivePath, const ArchiveListing& listing,
                                 const ArchiveMember& member, const CartInfoRecord& info,
                                 const HashPlan& plan, const DigestProgress& progress);

}  // namespace vornis
