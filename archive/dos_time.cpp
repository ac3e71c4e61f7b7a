#include "archive/dos_time.h"

namespace vornis {
namespace {

std::tm Fields(std::uint32_t dos) {
  std::tm tm{};
  tm.tm_year = static_cast<int>((dos >> 25) & 0x7f) + 80;
  tm.tm_mon = static_cast<int>((dos >> 21) & 0x0f) - 1;
  tm.tm_mday = static_cast<int>((dos >> 16) & 0x1f);
  tm.tm_hour = static_cast<int>((dos >> 11) & 0x1f);
  tm.tm_min = static_cast<int>((dos >> 5) & 0x3f);
  tm.tm_sec = static_cast<int>((dos << 1) & 0x3e);
  tm.tm_isdst = -1;
  return tm;
}

bool OffsetAt(std::time_t t, long& offset) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return false;
  offset = tm.tm_gmtoff;
  return true;
}

// The date and hour: what the minutes and seconds are added to.
constexpr std::uint32_t HourKey(std::uint32_t dos) {
  return dos >> 11;
}
constexpr std::time_t Margin = 2 * 3600;  // further than any zone's change of offset moves
constexpr std::time_t HourReach = 63 * 60 + 62;

}  // namespace

std::time_t DosToUnix(std::uint32_t dos) {
  std::tm tm = Fields(dos);
  return std::mktime(&tm);
}

DosTimeConverter::Hour DosTimeConverter::Lookup(std::uint32_t key) {
  if (key == lastKey_) return last_;
  auto at = hours_.find(key);
  if (at == hours_.end()) {
    Hour h;
    h.Start = DosToUnix(key << 11);
    long before = 0, start = 0, after = 0;
    h.Linear = h.Start != static_cast<std::time_t>(-1) && OffsetAt(h.Start - Margin, before) &&
               OffsetAt(h.Start, start) && OffsetAt(h.Start + HourReach + Margin, after) &&
               before == start && start == after;
    at = hours_.emplace(key, h).first;
  }
  lastKey_ = key;
  last_ = at->second;
  return last_;
}

std::time_t DosTimeConverter::ToUnix(std::uint32_t dos) {
  const Hour h = Lookup(HourKey(dos));
  if (!h.Linear) return DosToUnix(dos);
  return h.Start + static_cast<std::time_t>((dos >> 5) & 0x3f) * 60 +
         static_cast<std::time_t>((dos << 1) & 0x3e);
}

}  // namespace vornis
