#pragma once
// Whether a folder has room for the files a case writes: free space of its file system and, on
// tmpfs, the memory that backs it.

#include <cstdint>
#include <string>

namespace vornis::bench {

// Bytes that can still be written under dir; 0 when it cannot be asked.
std::uint64_t FreeBytes(const std::string& dir);
// MemAvailable from /proc/meminfo, in bytes; 0 when unknown.
std::uint64_t AvailableMemory();
bool OnTmpfs(const std::string& dir);
// Empty when `need` bytes fit under dir (keeping a margin, and memory for the rest of the
// machine when dir is on tmpfs); otherwise a line saying what is missing.
std::string NoRoomFor(const std::string& dir, std::uint64_t need);

}  // namespace vornis::bench
