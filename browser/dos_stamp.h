#pragma once
// The time stamp of a DOS directory entry.

#include <cstdint>
#include <ctime>

namespace vornis {

// Packed DOS date (high 16 bits) and time (low 16 bits) of t in local time, clamped to the
// range DOS can hold, 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
std::uint32_t PackDosTime(std::time_t t);
// The same of a local time already broken down.
std::uint32_t PackDosTime(const std::tm& local);

}  // namespace vornis
