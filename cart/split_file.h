#pragma once
// The split-file warning: whether a file holds only a part of the image its header states.

#include <cstdint>

#include "cart/cart_info.h"

namespace vornis {

constexpr std::int64_t BytesPerMbit = 131072;

// M, the whole megabits after the copier header (truncated), against the header's ROM size R:
// split when M > R (more data than the cartridge holds) or when M is at most half of R. A
// header states a power of two, so complete 12, 20, 24, 40 and 48 Mbit images lie between R/2
// and R and are not split. Valid after a probe that found an image.
bool IsSplitFile(std::int64_t fileSize, const CartInfoRecord& info);

}  // namespace vornis
