#include "common/replay_stream.h"

#include <algorithm>
#include <cstring>

namespace vornis {

long ReplayStream::Read(std::uint8_t* buf, std::size_t n) {
  std::size_t got = 0;
  if (replaying_ && at_ < kept_.size()) {
    got = std::min(n, kept_.size() - at_);
    std::memcpy(buf, kept_.data() + at_, got);
    at_ += got;
    if (got == n) return static_cast<long>(got);
  }
  const long r = source_.Read(buf + got, n - got);
  if (r < 0) return -1;
  if (!replaying_ && !overflowed_) {
    const auto fresh = static_cast<std::size_t>(r);
    if (kept_.size() + fresh > keep_) {
      overflowed_ = true;
      kept_ = {};
    } else {
      kept_.insert(kept_.end(), buf, buf + fresh);
    }
  }
  return static_cast<long>(got) + r;
}

bool ReplayStream::Rewind() {
  if (overflowed_ || replaying_) return false;
  replaying_ = true;
  at_ = 0;
  return true;
}

}  // namespace vornis
