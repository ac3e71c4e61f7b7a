#include "db/database.h"

#include <algorithm>
#include <numeric>

namespace vornis {

void Database::Index() {
  byHash_.resize(Roms.size());
  std::iota(byHash_.begin(), byHash_.end(), 0u);
  std::stable_sort(byHash_.begin(), byHash_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(Roms[a].Size, Roms[a].Crc32) < std::pair(Roms[b].Size, Roms[b].Crc32);
  });
  std::stable_sort(ChipSets.begin(), ChipSets.end(),
                   [](const DatChipSet& a, const DatChipSet& b) { return a.Size < b.Size; });
}

std::vector<std::uint32_t> Database::Find(std::int64_t size, std::uint32_t crc) const {
  const auto key = std::pair(size, crc);
  const auto range =
      std::equal_range(byHash_.begin(), byHash_.end(), key, [&](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::uint32_t>)
          return std::pair(Roms[a].Size, Roms[a].Crc32) < b;
        else
          return a < std::pair(Roms[b].Size, Roms[b].Crc32);
      });
  return {range.first, range.second};
}

bool Database::HasSize(std::int64_t size) const {
  const auto rom =
      std::lower_bound(byHash_.begin(), byHash_.end(), size,
                       [&](std::uint32_t a, std::int64_t s) { return Roms[a].Size < s; });
  if (rom != byHash_.end() && Roms[*rom].Size == size) return true;
  const auto chips =
      std::lower_bound(ChipSets.begin(), ChipSets.end(), size,
                       [](const DatChipSet& c, std::int64_t s) { return c.Size < s; });
  return chips != ChipSets.end() && chips->Size == size;
}

}  // namespace vornis
