#pragma once
// The database match of an image held in memory (a patched result, each way an IPS may have
// been meant), through the one hashing stream: its bytes fed as a headerless file's.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "db/database.h"
#include "db/match.h"

namespace vornis {

// The winning match of the plain image's bytes in databases, or nothing.
std::optional<DatabaseMatch> MatchImageBytes(const std::vector<Database>& databases,
                                             std::span<const std::uint8_t> plain);

}  // namespace vornis
