#include "cart/split_file.h"

namespace vornis {

bool IsSplitFile(std::int64_t fileSize, const CartInfoRecord& info) {
  const std::int64_t m = (fileSize - info.HeaderSize) / BytesPerMbit;
  const std::int64_t r = info.RomSizeMbit;
  return m > r || (m < r && 2 * m <= r);
}

}  // namespace vornis
