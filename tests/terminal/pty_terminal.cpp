#include "tests/terminal/pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vornis::test {
namespace {

// Written behind the program's output so Pump knows it has read all of it. A device control
// string: no terminal shows it, and the program never sends one.
constexpr std::string_view Mark = "\x1bP+vornis-pump\x1b\\";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0) << "write to the pseudo-terminal failed";
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

PtyTerminal::PtyTerminal(int rows, int cols) : screen_(cols, rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty failed";
    return;
  }
  screen_.SetReplySink([this](std::string_view bytes) { WriteAll(master_, bytes); });
}

PtyTerminal::~PtyTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyTerminal::Pump() {
  WriteAll(slave_, Mark);
  std::string got;
  char buffer[4096];
  while (got.size() < Mark.size() ||
         got.compare(got.size() - Mark.size(), Mark.size(), Mark) != 0) {
    pollfd p{master_, POLLIN, 0};
    // Only a guard against a hang: the mark is on its way, so the wait ends at once.
    ASSERT_GT(::poll(&p, 1, 10000), 0) << "the program's output never arrived";
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    got.append(buffer, static_cast<std::size_t>(n));
  }
  got.resize(got.size() - Mark.size());
  output_ += got;
  screen_.Feed(got);
  AltScreen = screen_.AltScreen();
  CursorVisible = screen_.CursorVisible();
  Title = screen_.Title() + screen_.IconName();
  Bells = screen_.Bells();
}

void PtyTerminal::Press(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(screen_.Emulator(), key, mod);
}

void PtyTerminal::PressChar(char32_t ch, VTermModifier mod) {
  vterm_keyboard_unichar(screen_.Emulator(), static_cast<std::uint32_t>(ch), mod);
}

void PtyTerminal::SendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyTerminal::Resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
  screen_.Resize(cols, rows);
}

VTermScreenCell PtyTerminal::CellAt(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(screen_.Emulator()), VTermPos{row, col}, &cell);
  return cell;
}

}  // namespace vornis::test
