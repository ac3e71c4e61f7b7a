/*
 * Packs a local time into the 32-bit DOS stamp, with years outside its range clamped to the ends.
 */
#include "browser/dos_stamp.h"

namespace vornis {

std::uint32_t PackDosTime(std::time_t t) {
  std::tm tm{};
  // Year 0 means 1900 and 300 means 2200, so the other overload clamps either one.
  if (!localtime_r(&t, &tm)) tm.tm_year = t < 0 ? 0 : 300;  // beyond any calendar: clamp
  return PackDosTime(tm);
}

std::uint32_t PackDosTime(const std::tm& tm) {
  const int year = tm.tm_year + 1900;
  if (year < 1980) return (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
  if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  const std::uint32_t date = (u(year - 1980) << 9) | (u(tm.tm_mon + 1) << 5) | u(tm.tm_mday);
  // Seconds are stored in steps of two: 59 becomes 29.
  const std::uint32_t time = (u(tm.tm_hour) << 11) | (u(tm.tm_min) << 5) | u(tm.tm_sec / 2);
  return (date << 16) | time;
}

}  // namespace vornis
