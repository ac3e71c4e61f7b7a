#pragma once
// The second, rare read of a file hashed with a plan without RangeSha1: the SHA-1 of only the
// ranges a chip-by-chip match still needs, so that an image is read once unless it may be
// one of the cartridges a software list gives chip by chip.

#include <string>
#include <vector>

#include "common/file_identity.h"
#include "db/database.h"
#include "db/image_hashes.h"

namespace vornis {

// Takes the SHA-1 of every range RangesToConfirm names from the file at path, whose image
// begins at imageStart. False when the file cannot be read or is no longer the one hashed
// (identity); those ranges stay without a SHA-1 and so match nothing.
bool ConfirmRanges(const std::string& path, const FileIdentity& identity, std::int64_t imageStart,
                   const std::vector<Database>& databases, ImageHashes& hashes);

// The same on the file still open as fd, the one that was hashed: no open and no look of its
// own. False when it cannot be read to the ranges' ends.
bool ConfirmRangesAt(int fd, std::int64_t imageStart, const std::vector<Database>& databases,
                     ImageHashes& hashes);

}  // namespace vornis
