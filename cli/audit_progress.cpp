/*
 * Keeps one status line on standard error by returning the cursor to the first column and writing
 * over what is there. Begin and Done record the name and the counts, then ask Draw for a repaint,
 * which it skips when the last was too recent. columns_ carries the width still to be covered:
 * Draw raises it, and Clear, which the destructor also runs, blanks that width and sets it to 0.
 */
#include "cli/audit_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/digit_groups.h"
#include "common/posix_io.h"
#include "common/utf8.h"

namespace vornis {
namespace {

constexpr std::size_t LineColumns = 79;  // never wraps on an 80-column terminal

std::string Mebibytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1 << 20));
  return text;
}

// The text cut to at most columns characters (a name's end is what tells it).
std::string LastColumns(const std::string& text, std::size_t columns) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();) {
    starts.push_back(at);
    const Utf8Decoded d = DecodeUtf8(std::string_view(text).substr(at));
    // A length of 0 still moves on one byte, or the loop would never end.
    at += d.Length == 0 ? 1 : d.Length;
  }
  if (starts.size() <= columns) return text;
  if (columns < 4) return {};
  // With 10 characters and 8 columns this starts at starts[5], the sixth character: three dots and
  // five characters.
  return "..." + text.substr(starts[starts.size() - (columns - 3)]);
}

std::size_t Columns(const std::string& text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes (10xxxxxx) add nothing, so a character counts once however many bytes
  // it has.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

AuditProgress::AuditProgress(bool on, std::int64_t files, std::int64_t bytes)
    : on_(on), files_(files), bytes_(bytes), start_(std::chrono::steady_clock::now()) {}

AuditProgress::~AuditProgress() {
  Clear();
}

void AuditProgress::Begin(const std::string& name) {
  name_ = name;
  Draw(false);
}

void AuditProgress::Done(std::int64_t bytes) {
  ++filesDone_;
  bytesDone_ += bytes;
  Draw(false);
}

void AuditProgress::Clear() {
  if (!on_ || columns_ == 0) return;
  const std::string blank = "\r" + std::string(columns_, ' ') + "\r";
  WriteAll(STDERR_FILENO, blank.data(), blank.size());
  columns_ = 0;
}

void AuditProgress::Draw(bool now) {
  if (!on_) return;
  const auto at = std::chrono::steady_clock::now();
  // With columns_ at 0, at first or after Clear, nothing is on screen, so the line is drawn
  // without waiting.
  if (!now && columns_ > 0 && at - drawn_ < std::chrono::milliseconds(100)) return;
  drawn_ = at;
  std::string line = GroupDigits(filesDone_) + " of " + GroupDigits(files_) + " files, " +
                     Mebibytes(bytesDone_) + " of " + Mebibytes(bytes_) + " MiB";
  const double seconds = std::chrono::duration<double>(at - start_).count();
  if (bytesDone_ > 0 && seconds > 1 && bytes_ > bytesDone_) {
    // 200 bytes done in 10 s with 600 to go gives 10 * 600 / 200 = 30 s.
    const auto left = static_cast<long>(seconds * static_cast<double>(bytes_ - bytesDone_) /
                                        static_cast<double>(bytesDone_));
    line += ", about " +
            (left >= 120 ? std::to_string(left / 60) + " min" : std::to_string(left) + " s") +
            " left";
  }
  const std::size_t used = Columns(line) + 2;
  if (used < LineColumns) line += ", " + LastColumns(name_, LineColumns - used);
  std::string text = "\r" + line;
  const std::size_t columns = Columns(line);
  // Blanks cover the tail of a longer earlier line; the second write leaves the cursor at the
  // text's end.
  if (columns < columns_) text += std::string(columns_ - columns, ' ') + "\r" + line;
  columns_ = std::max(columns_, columns);
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace vornis
