#pragma once
// A file read at positions through one bounded buffer: records read in order cost one read for
// each buffer-full, and no length a file claims makes it hold more than its limit.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vornis {

class FileWindow {
 public:
  // size: the file's size as fstat gave it. limit: the most the buffer ever holds.
  FileWindow(int fd, std::int64_t size, std::size_t limit = std::size_t{1} << 20);

  // The n bytes at pos, or null when the file does not hold them all, when n is over the limit
  // or when a read fails (then Failed()). Bytes the buffer does not hold are read from pos on,
  // reach bytes (at least n, at most the limit) as far as the file goes.
  const unsigned char* At(std::int64_t pos, std::size_t n, std::size_t reach = 0) {
    if (const unsigned char* held = Held(pos, n)) return held;
    return Refill(pos, n, reach);
  }
  // The same, only from what the buffer already holds: null when it does not hold them.
  const unsigned char* Held(std::int64_t pos, std::size_t n) const {
    if (pos < start_ || n > held_) return nullptr;
    const auto skip = static_cast<std::uint64_t>(pos - start_);
    if (skip > held_ - n) return nullptr;
    return buffer_.get() + skip;
  }

  std::int64_t Size() const { return size_; }
  std::size_t Limit() const { return limit_; }
  // A read failed or found the file shorter than its size.
  bool Failed() const { return failed_; }

 private:
  const unsigned char* Refill(std::int64_t pos, std::size_t n, std::size_t reach);

  int fd_;
  std::int64_t size_;
  std::size_t limit_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_ = 0;
  std::int64_t start_ = 0;  // the file position of buffer_[0]
  std::size_t held_ = 0;
  bool failed_ = false;
};

}  // namespace vornis
