#include "patch/large_buffer.h"

#include <sys/mman.h>

namespace vornis {

void ReserveLarge(std::vector<std::uint8_t>& bytes, std::size_t n) {
  bytes.reserve(n);
  constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t from = (start + Huge - 1) & ~(Huge - 1);
  const std::uintptr_t to = (start + n) & ~(Huge - 1);
  // Only advice: where it is not taken the pages come as usual.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace vornis
