#include "bench/driver/first_screen.h"

#include "bench/dir_names.h"
#include "bench/driver/pty_probe.h"

namespace vornis::bench {
namespace {

constexpr int LastListRow = 20;
constexpr std::size_t FirstPageEntries = 90;  // 18 rows of 5 names; ".." is the first
constexpr int NnnStatusRow = 25;
constexpr int NnnLastListRow = 23;
constexpr std::size_t NnnListRows = 21;

// Anything but blanks and the frame's double line.
bool HoldsText(std::string row) {
  const std::string frame = "\u2551";
  for (std::size_t at; (at = row.find(frame)) != std::string::npos;) row.erase(at, frame.size());
  return row.find_first_not_of(' ') != std::string::npos;
}

}  // namespace

bool VornisFirstScreenOfAny(const e2e::TerminalScreen& screen) {
  return screen.RowText(24).find(StatusLineText) != std::string::npos &&
         HoldsText(screen.RowText(LastListRow)) &&
         screen.RowText(MessageRow).find("<DIR>") != std::string::npos;
}

bool NnnFirstScreenOfAny(const e2e::TerminalScreen& screen, int count) {
  return NnnAt(screen, 0, count) && HoldsText(screen.RowText(NnnLastListRow));
}

bool VornisFirstScreen(const e2e::TerminalScreen& screen) {
  return screen.RowText(24).find(StatusLineText) != std::string::npos &&
         screen.RowText(LastListRow).find(FileName(FirstPageEntries - 2)) != std::string::npos &&
         screen.RowText(MessageRow).find("<DIR>") != std::string::npos;
}

bool NnnAt(const e2e::TerminalScreen& screen, int index, int count) {
  const std::string position = std::to_string(index + 1) + "/" + std::to_string(count) + " ";
  return screen.RowText(NnnStatusRow).rfind(position, 0) == 0;
}

bool NnnFirstScreen(const e2e::TerminalScreen& screen, int count) {
  return NnnAt(screen, 0, count) &&
         screen.RowText(NnnLastListRow).find(FileName(NnnListRows - 1)) != std::string::npos;
}

}  // namespace vornis::bench
