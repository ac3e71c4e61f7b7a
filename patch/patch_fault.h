#pragma once
// Why a patch could not be read or applied: the reason in words and where in the patch file
// it broke.

#include <cstdint>
#include <string>

namespace vornis {

struct PatchFault {
  std::string Reason;       // "a record reaches past the end of the patch", ...
  std::int64_t Offset = 0;  // the patch file's byte where it broke
};

}  // namespace vornis
