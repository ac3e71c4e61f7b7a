#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/posix_io.h"
#include "common/utf8.h"
#include "convert/progress_cells.h"

namespace vornis {
namespace {

// Room for the name, so that the line never wraps on an 80-column terminal.
constexpr std::size_t LabelColumns = 40;

// A progress line is worth no error of its own.
void WriteLine(const std::string& text) {
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

// The last LabelColumns characters of a printable name, "..." in front when it was cut.
std::string Shortened(const std::string& label) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < label.size();) {
    starts.push_back(at);
    const Utf8Decoded d = DecodeUtf8(std::string_view(label).substr(at));
    at += d.Length == 0 ? 1 : d.Length;
  }
  if (starts.size() <= LabelColumns) return label;
  return "..." + label.substr(starts[starts.size() - (LabelColumns - 3)]);
}

std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

}  // namespace

ProgressLine::ProgressLine(std::string label) : label_(Shortened(label)) {}

ProgressLine::~ProgressLine() {
  if (drawn_ > 0) WriteLine("\r" + std::string(drawn_, ' ') + "\r");
}

void ProgressLine::Begin() {
  Draw();
}

void ProgressLine::Mark(int cell) {
  cell_ = std::max(cell_, cell);
  Draw();
}

void ProgressLine::Draw() {
  const int cells = LastProgressCell + 1;
  const int filled = std::clamp(cell_ + 1, 0, cells);
  std::string line = label_ + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(cells - filled), '.') + "] " +
                     std::to_string(std::max(cell_, 0) * 100 / LastProgressCell) + "%";
  drawn_ = std::max(drawn_, Columns(line));
  WriteLine("\r" + line);
}

}  // namespace vornis
