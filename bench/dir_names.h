#pragma once
// The entries of the benchmarks' large directories, shared by the directory maker and the
// driver that knows which name the highlight must reach. Sizes, times and extensions are
// spread by multiplying the index with numbers prime to the count, so each sort order gives
// a different first screen.
//
// Two kinds of directory: short names ("f000123.x45") whose order the driver knows, and the
// names a cartridge collection really has ("Alpha Bowling Tribe (Italy) (Rev A) [!].sfc":
// a title of two to four words, a region, sometimes a revision or a mark, median length
// about 37 bytes, many titles sharing their first words) with a few hundred subdirectories
// named the same way.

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

namespace names {

// 32 first words, few enough that each starts tens of thousands of names in a large folder.
inline constexpr const char* Lead[] = {
    "Super",   "Alpha",    "Mega",    "Star",   "Dragon",  "Final",  "Legend of", "Battle",
    "Street",  "Ultimate", "World",   "Power",  "Magical", "Space",  "Royal",     "Crystal",
    "Ninja",   "Turbo",    "Dark",    "Great",  "Golden",  "Shadow", "Wild",      "Metal",
    "Phantom", "Cosmic",   "Thunder", "Mystic", "Iron",    "Hyper",  "Silent",    "Lost"};
inline constexpr const char* Middle[] = {
    "Bowling",  "Soccer",   "Racing",  "Quest",   "Fighter", "Wars",    "Kart",    "Tennis",
    "Hockey",   "Baseball", "Pinball", "Puzzle",  "Tactics", "Saga",    "Fantasy", "Adventure",
    "Warriors", "Heroes",   "Island",  "Castle",  "Kingdom", "Empire",  "Galaxy",  "Dungeon",
    "Boxing",   "Golf",     "Striker", "Command", "Rally",   "Circuit", "Mahjong", "Shogi",
    "Jockey",   "Derby",    "Ranger",  "Knight",  "Pilot",   "Force",   "Hunter",  "Tower"};
inline constexpr const char* Last[] = {
    "Tribe",  "II",        "III",     "Deluxe",  "Special", "Turbo", "Gold",  "Returns",
    "Zero",   "Plus",      "X",       "Pro",     "Classic", "96",    "2000",  "Extreme",
    "Legend", "Chronicle", "Edition", "Revenge", "Arena",   "Dash",  "Blast", "Rising"};
inline constexpr const char* Region[] = {
    "(USA)",    "(Europe)",      "(Japan)",      "(Germany)",   "(France)", "(Italy)",
    "(Spain)",  "(USA, Europe)", "(Japan, USA)", "(Australia)", "(Korea)",  "(Brazil)",
    "(Sweden)", "(Netherlands)", "(Asia)",       "(Canada)"};
inline constexpr const char* Tail[] = {"",         " (Rev A)", " [!]",         " (Rev 1)",
                                       " (Beta)",  " (Proto)", " (Rev B) [!]", " (Demo)",
                                       " (En,Fr)", " [b1]",    " (Rev A) [!]", " (Unl)",
                                       " (Rev 2)", " [h1]",    " (Alt)",       " (Sample)"};
inline constexpr const char* Extension[] = {".sfc", ".sfc", ".sfc", ".smc", ".sfc", ".zip",
                                            ".sfc", ".swc", ".sfc", ".fig", ".sfc", ".7z"};

template <typename T, std::size_t N>
constexpr std::size_t Count(const T (&)[N]) {
  return N;
}

// The index read in mixed radix over the lists picks every word, so no two indexes give the
// same name; what is left over past the lists becomes a number after the title.
inline std::string Title(std::size_t i) {
  std::size_t k = i;
  const std::size_t lead = k % Count(Lead);
  k /= Count(Lead);
  const std::size_t middle = k % Count(Middle);
  k /= Count(Middle);
  const std::size_t last = k % Count(Last);
  k /= Count(Last);
  const std::size_t region = k % Count(Region);
  k /= Count(Region);
  const std::size_t tail = k % Count(Tail);
  k /= Count(Tail);
  std::string name = std::string(Lead[lead]) + " " + Middle[middle] + " " + Last[last];
  if (k > 0) name += " " + std::to_string(k + 1);
  if (i % 5 == 1) name += std::string(" ") + Middle[(i / 7) % Count(Middle)];
  name += std::string(" ") + Region[region] + Tail[tail];
  return name;
}

}  // namespace names

inline std::string RealisticName(std::size_t i) {
  return names::Title(i) + names::Extension[(i * 7) % names::Count(names::Extension)];
}

// The subdirectories take titles far from the files', so no name is used twice.
inline std::string RealisticDirName(std::size_t k) {
  return names::Title(k * 7 + 3'000'000'000u);
}

// A few hundred subdirectories in a large folder, fewer in a small one.
inline std::size_t RealisticDirCount(std::size_t count) {
  return count >= 100'000 ? 300 : count / 100;
}

}  // namespace vornis::bench
