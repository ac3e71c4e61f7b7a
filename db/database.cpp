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
  // A clone names its parent by the name a software list gives as its short name, other
  // layouts as the game's name.
  const auto key = [&](std::uint32_t g) -> const std::string& {
    return Kind == DatabaseKind::SoftwareList ? Games[g].Set : Games[g].Name;
  };
  std::vector<std::uint32_t> byName;
  for (std::uint32_t g = 0; g < Games.size(); ++g)
    if (!Games[g].CloneOf.empty()) byName.push_back(g);
  if (byName.empty()) return;
  byName.resize(Games.size());
  std::iota(byName.begin(), byName.end(), 0u);
  std::stable_sort(byName.begin(), byName.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  for (DatGame& game : Games) {
    if (game.CloneOf.empty()) continue;
    const auto at =
        std::lower_bound(byName.begin(), byName.end(), game.CloneOf,
                         [&](std::uint32_t g, const std::string& name) { return key(g) < name; });
    if (at != byName.end() && key(*at) == game.CloneOf && &Games[*at] != &game) game.Parent = *at;
  }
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

bool Database::HasSizeless() const {
  return !byHash_.empty() && Roms[byHash_.front()].Size == UnknownSize;
}

void Database::Skip(int line, std::string reason) {
  if (++SkippedCount <= MaxSkippedKept)
    Skipped.push_back(DatabaseError{Path, line, std::move(reason), true});
}

}  // namespace vornis
