/*
 * Detects a one-cell left shift by comparing two rows, which must be non-empty and equally long.
 */
#include "terminal/row_shift.h"

#include <algorithm>

namespace vornis {

bool MovedLeftByOne(std::span<const ShownCell> before, std::span<const ShownCell> after) {
  const auto narrow = [](const ShownCell& c) { return c.Columns == 1; };
  if (!std::all_of(before.begin(), before.end(), narrow) ||
      !std::all_of(after.begin(), after.end(), narrow))
    return false;
  const char32_t added = after.back().Ch;
  if (added < 0x20 || added > 0x7E) return false;
  // An unchanged row of identical cells, such as "aaaa", would also pass the shifted comparison
  // below.
  if (std::equal(before.begin(), before.end(), after.begin())) return false;
  return std::equal(before.begin() + 1, before.end(), after.begin());
}

}  // namespace vornis
