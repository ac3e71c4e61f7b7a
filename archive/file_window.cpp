#include "archive/file_window.h"

#include <algorithm>

#include "common/read_at.h"

namespace vornis {

FileWindow::FileWindow(int fd, std::int64_t size, std::size_t limit)
    : fd_(fd), size_(std::max<std::int64_t>(size, 0)), limit_(limit) {}

const unsigned char* FileWindow::Refill(std::int64_t pos, std::size_t n, std::size_t reach) {
  if (failed_ || pos < 0 || pos > size_ || n > limit_ ||
      static_cast<std::uint64_t>(size_ - pos) < n)
    return nullptr;
  const auto left = static_cast<std::uint64_t>(size_ - pos);
  const auto want =
      static_cast<std::size_t>(std::min<std::uint64_t>(std::clamp(reach, n, limit_), left));
  if (want > capacity_) {
    // Grown in steps, and never past what the file holds or the limit.
    const std::size_t grown = std::min(limit_, std::max(want, capacity_ * 2));
    buffer_ = std::make_unique_for_overwrite<unsigned char[]>(grown);
    capacity_ = grown;
  }
  held_ = 0;
  start_ = pos;
  const ssize_t got = ReadAt(fd_, buffer_.get(), want, pos);
  if (got < 0 || static_cast<std::size_t>(got) < want) {
    failed_ = true;
    return nullptr;
  }
  held_ = want;
  return buffer_.get();
}

}  // namespace vornis
