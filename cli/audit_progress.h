#pragma once
// The audit's progress on a terminal's standard error: files done of files found, bytes, the
// current name and an estimate of the time left, one line rewritten in place at most ten
// times a second, taken off again at the end.

#include <chrono>
#include <cstdint>
#include <string>

namespace vornis {

class AuditProgress {
 public:
  // Shown only when on is true (standard error is a terminal and --quiet was not given).
  AuditProgress(bool on, std::int64_t files, std::int64_t bytes);
  ~AuditProgress();
  AuditProgress(const AuditProgress&) = delete;
  AuditProgress& operator=(const AuditProgress&) = delete;

  // A file begins (name: printable already).
  void Begin(const std::string& name);
  // A file is done, of so many bytes.
  void Done(std::int64_t bytes);
  // Takes the line off.
  void Clear();

 private:
  void Draw(bool now);

  bool on_;
  std::int64_t files_, bytes_;
  std::int64_t filesDone_ = 0, bytesDone_ = 0;
  std::string name_;
  std::chrono::steady_clock::time_point start_, drawn_;
  std::size_t columns_ = 0;  // of the line on the terminal
};

}  // namespace vornis
