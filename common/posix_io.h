#pragma once
// The program's one home for the POSIX calls every file path needs: a descriptor that closes
// itself, writes that finish or say why not, and cleanup that runs however a scope is left.
// Linux-only in one respect: an interrupted close() has closed the descriptor all the same.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vornis {

// Owns one file descriptor and closes it when it goes, unless it was released or closed.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor over without closing it.
  int Release() noexcept { return std::exchange(fd_, -1); }
  // Closes the one held, if any, without a word, and holds fd instead.
  void Reset(int fd = -1) noexcept;
  // Closes the one held and tells how that went: 0, or the errno of a close that failed. An
  // interrupted close counts as done, since the descriptor is gone either way.
  int Close() noexcept;

 private:
  int fd_ = -1;
};

// Writes all n bytes to fd, going on after interrupted and partial writes: 0 once they are all
// written, else the errno of the write that failed (ENOSPC for one that wrote nothing). Only
// write() is called, so a signal handler may use it.
int WriteAll(int fd, const void* data, std::size_t n) noexcept;
// The same at absolute positions from pos on (pwrite), leaving the file offset alone.
int WriteAllAt(int fd, const void* data, std::size_t n, std::int64_t pos) noexcept;

// Runs a function when the scope ends, however it ends, unless dismissed first.
template <typename F>
class ScopeGuard {
 public:
  explicit ScopeGuard(F f) : f_(std::move(f)) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
  ~ScopeGuard() {
    if (armed_) f_();
  }
  void Dismiss() { armed_ = false; }

 private:
  F f_;
  bool armed_ = true;
};

}  // namespace vornis
