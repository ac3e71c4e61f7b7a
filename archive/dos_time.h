#pragma once
// A zip's DOS date and time as libarchive turns it into a time_t: the fields as they stand (a
// month or day of 0, seconds up to 62 included) handed to mktime in the local zone.

#include <cstdint>
#include <ctime>
#include <unordered_map>

namespace vornis {

// The same result as mktime for every value, with mktime called once for each date and hour
// that occurs rather than once a member: within an hour that no change of the zone's offset
// comes near, the minutes and seconds only add to the hour's start. Made for one listing: the
// zone is the one in force while it is used.
class DosTimeConverter {
 public:
  std::time_t ToUnix(std::uint32_t dos);

 private:
  struct Hour {
    std::time_t Start = 0;  // mktime of the hour's minute 0, second 0
    bool Linear = false;    // no offset change within two hours of it either way
  };
  Hour Lookup(std::uint32_t key);

  std::unordered_map<std::uint32_t, Hour> hours_;
  std::uint32_t lastKey_ = 0xFFFFFFFF;
  Hour last_;
};

// mktime of the DOS value's fields, as libarchive calls it.
std::time_t DosToUnix(std::uint32_t dos);

}  // namespace vornis
