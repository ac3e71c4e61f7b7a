#pragma once
// The entries of the benchmarks' large directories, shared by the directory maker and the
// driver that knows which name the highlight must reach. Sizes, times and extensions are
// spread by multiplying the index with numbers prime to the count, so each sort order gives
// a different first screen.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace vornis::bench {

constexpr int ImageCount = 3;

// Sorted by name, file i is entry i + 1 of the browser's list (".." comes first) and the
// images come last.
inline std::string FileName(std::size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%06zu.x%02zu", i, (i * 37 + 11) % 100);
  return name;
}

inline std::string ImageName(int k) {
  return "zz_image_" + std::to_string(k + 1) + ".smc";
}

inline std::int64_t FileSize(std::size_t i, std::size_t files) {
  return static_cast<std::int64_t>((i * 7919) % files);
}

// Minutes apart, since a DOS time counts two-second steps.
inline std::time_t FileTime(std::size_t i, std::size_t files) {
  constexpr std::time_t Base = 1577872800;  // 2020-01-01 10:00 UTC
  return Base + static_cast<std::time_t>(((i * 104729) % files) * 60);
}

}  // namespace vornis::bench
