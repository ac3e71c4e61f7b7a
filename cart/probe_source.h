#pragma once
// The probe on an image it cannot open by name: any source that reads bytes at positions, such
// as the windows of a stream that ProbeWindows keeps. The probe reads only a few small ranges
// of an image (ProbeWindows names them), never the whole.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "cart/cart_info.h"

namespace vornis {

class ProbeSource {
 public:
  virtual ~ProbeSource() = default;
  // The image's size in bytes.
  virtual std::int64_t Size() const = 0;
  // Up to n bytes at pos into buf, fewer only where the image ends; -1 on an error, with errno.
  virtual long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const = 0;
};

// The probe's rules on the source's bytes: the record of an image, or nothing when the bytes
// are not one or an error stopped the reading (fileError then holds its errno, else 0). The
// record's Identity is left for the caller. Writes no global.
std::optional<CartInfoRecord> ProbeSourceImage(const ProbeSource& source, int& fileError);

}  // namespace vornis
