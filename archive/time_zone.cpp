#include "archive/time_zone.h"

#include <unistd.h>

#include <cstdlib>

namespace vornis {

void PinLocalTimeZone() {
  static const bool pinned = [] {
    if (std::getenv("TZ") == nullptr && ::access("/etc/localtime", R_OK) == 0)
      ::setenv("TZ", ":/etc/localtime", 0);
    return true;
  }();
  (void)pinned;
}

}  // namespace vornis
