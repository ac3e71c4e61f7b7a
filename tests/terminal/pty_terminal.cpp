#include "pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ui/screen.h"

namespace vornis::testing {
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

PtyTerminal::PtyTerminal(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty failed";
    return;
  }
  vterm_ = vterm_new(rows, cols);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &OnKeyOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &OnProp,
                                                 &OnBell, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  if (vterm_) vterm_free(vterm_);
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
  vterm_input_write(vterm_, got.data(), got.size());
  vterm_screen_flush_damage(screen_);
}

void PtyTerminal::Press(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vterm_, key, mod);
}

void PtyTerminal::PressChar(char32_t ch, VTermModifier mod) {
  vterm_keyboard_unichar(vterm_, static_cast<std::uint32_t>(ch), mod);
}

void PtyTerminal::Resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vterm_, rows, cols);
}

VTermScreenCell PtyTerminal::CellAt(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  return cell;
}

std::string PtyTerminal::RowText(int row) const {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vterm_, &rows, &cols);
  std::string text;
  for (int col = 0; col < cols; ++col) {
    const VTermScreenCell cell = CellAt(row, col);
    if (cell.chars[0] == 0) {
      text.push_back(' ');
    } else if (cell.chars[0] != 0xFFFFFFFFu) {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
        AppendUtf8(text, static_cast<char32_t>(cell.chars[i]));
    }
  }
  return text;
}

int PtyTerminal::OnProp(VTermProp prop, VTermValue* value, void* self) {
  auto* t = static_cast<PtyTerminal*>(self);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
      t->AltScreen = value->boolean;
      break;
    case VTERM_PROP_CURSORVISIBLE:
      t->CursorVisible = value->boolean;
      break;
    case VTERM_PROP_TITLE:
    case VTERM_PROP_ICONNAME:
      if (value->string) t->Title += value->string;
      break;
    default:
      break;
  }
  return 1;
}

int PtyTerminal::OnBell(void* self) {
  ++static_cast<PtyTerminal*>(self)->Bells;
  return 1;
}

void PtyTerminal::OnKeyOutput(const char* bytes, std::size_t length, void* self) {
  WriteAll(static_cast<PtyTerminal*>(self)->master_, std::string_view(bytes, length));
}

}  // namespace vornis::testing
