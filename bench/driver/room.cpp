/*
 * Decides whether a case's files fit in a folder, from the file system's free space and, on tmpfs,
 * the available memory too. Both queries return 0 when they fail, so an unknown amount ends as a
 * refusal with its reason.
 */
#include "bench/driver/room.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <fstream>

#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr std::uint64_t MiByte = 1 << 20;
constexpr std::uint64_t DiskMargin = 512 * MiByte;
// What the machine keeps for everything else while a tmpfs case holds its files in memory.
constexpr std::uint64_t MemoryMargin = 4096 * MiByte;
constexpr long TmpfsMagic = 0x01021994;

std::string InMiB(std::uint64_t bytes) {
  return Fixed(static_cast<double>(bytes) / static_cast<double>(MiByte), 0) + " MiB";
}

}  // namespace

std::uint64_t FreeBytes(const std::string& dir) {
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) != 0) return 0;
  // Counts the blocks open to unprivileged users, in units of the fragment size.
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::uint64_t AvailableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  // Reads three words a line; MemAvailable stands before the lines that have no unit, which would
  // break this pattern.
  while (in >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  return 0;
}

bool OnTmpfs(const std::string& dir) {
  struct statfs fs {};
  return ::statfs(dir.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == TmpfsMagic;
}

std::string NoRoomFor(const std::string& dir, std::uint64_t need) {
  const std::uint64_t free = FreeBytes(dir);
  // A need of 100 MiB asks for 612 MiB free and, on tmpfs, 4196 MiB of memory as well.
  if (free < need + DiskMargin)
    return "no room: needs " + InMiB(need + DiskMargin) + " free in " + dir + ", has " +
           InMiB(free);
  if (OnTmpfs(dir)) {
    const std::uint64_t memory = AvailableMemory();
    if (memory < need + MemoryMargin)
      return "no room: tmpfs needs " + InMiB(need + MemoryMargin) + " of available memory, has " +
             InMiB(memory);
  }
  return {};
}

}  // namespace vornis::bench
