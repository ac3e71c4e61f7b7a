// The identification benchmark's helper:
//
//   vornis-bench-identify images DIR COUNT KIB    writes COUNT headered images of KIB kibibytes
//                                                 (each a little different) into DIR, once
//   vornis-bench-identify load FILE REPS          reads the database FILE REPS times in this
//                                                 process and prints the median milliseconds
//                                                 of one read and the entries it held

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/read_database.h"
#include "tools/mkimage/image_builder.h"

namespace {

int MakeImages(const std::string& dir, int count, int kib) {
  const std::string done = dir + "/.complete";
  struct stat st {};
  if (::stat(done.c_str(), &st) == 0) return 0;
  ::mkdir(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    vornis::mkimage::ImageRecipe r = vornis::mkimage::ImageOfMbit(std::max(1, kib / 128), true);
    r.Size = std::int64_t{kib} * 1024 + 512;
    r.Version = static_cast<std::uint8_t>(i);
    r.MakerLow = static_cast<std::uint8_t>(i >> 8);
    char name[32];
    std::snprintf(name, sizeof name, "/G%05d.SMC", i);
    if (!vornis::mkimage::WriteImage(dir + name, r)) {
      std::perror((dir + name).c_str());
      return 1;
    }
  }
  return vornis::mkimage::WriteFile(done, {}) ? 0 : 1;
}

int Load(const std::string& path, int reps) {
  std::vector<double> ms;
  std::size_t entries = 0;
  for (int i = 0; i < reps; ++i) {
    const auto start = std::chrono::steady_clock::now();
    vornis::DatabaseError error;
    const std::optional<vornis::Database> db = vornis::ReadDatabase(path, error);
    const auto end = std::chrono::steady_clock::now();
    if (!db) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.Line, error.Reason.c_str());
      return 1;
    }
    entries = db->Roms.size() + db->ChipSets.size();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.3f %zu\n", ms[ms.size() / 2], entries);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 4 && a[0] == "images")
    return MakeImages(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()));
  if (a.size() == 3 && a[0] == "load") return Load(a[1], std::max(1, std::atoi(a[2].c_str())));
  std::fprintf(stderr, "usage: vornis-bench-identify images DIR COUNT KIB | load FILE REPS\n");
  return 2;
}
