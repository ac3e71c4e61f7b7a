#include "ui/terminal/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <curses.h>
#include <term.h>
// curses defines move() as a macro, which would take std::move with it.
#undef move

#include "common/program_exit.h"
#include "common/signals.h"
#include "ui/terminal/async_restore.h"
#include "ui/terminal/key_sequences.h"

namespace vornis {
namespace {

TerminalSession* active = nullptr;

void RestoreActive() {
  if (TerminalSession* session = active) session->Close();
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A terminfo string, or empty when the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (!value || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// A capability as bytes to write without curses: padding ($<5>) is only a delay, left out.
std::string Unpadded(std::string value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
      const std::size_t end = value.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

std::vector<KeySequence> KeyTable() {
  std::vector<KeySequence> table;
  for (const KeyCapability& cap : KeyCapabilities())
    if (std::string seq = Capability(cap.Name); !seq.empty()) table.push_back({seq, cap.Code});
  for (KeySequence& seq : FixedKeySequences()) table.push_back(std::move(seq));
  return table;
}

// Box drawing and the code page 437 glyphs need a UTF-8 character set.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  if (!codeset || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A name from the environment, fit to be quoted in a message.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text; *p && out.size() < 64; ++p)
    out.push_back(*p >= 0x20 && *p < 0x7F ? *p : '?');
  return out;
}

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd, KeyDecoder decoder)
    : inFd_(inFd), outFd_(outFd), decoder_(std::move(decoder)) {}

std::unique_ptr<TerminalSession> TerminalSession::Open(int inFd, int outFd, const char* termType,
                                                       std::string& error) {
  if (active) {
    error = "the terminal is already in use";
    return nullptr;
  }
  if (!termType || !*termType) {
    error = "TERM is not set, so the terminal's type is unknown";
    return nullptr;
  }
  UseUtf8Locale();
  termios inModes{};
  termios outModes{};
  if (::tcgetattr(inFd, &inModes) != 0 || ::tcgetattr(outFd, &outModes) != 0) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  // Ours before curses starts: curses then installs no handlers of its own for these.
  InstallSignalHandlers(&AsyncRestoreTerminal);

  const int outCopy = ::dup(outFd);
  const int inCopy = ::dup(inFd);
  std::FILE* outFile = outCopy >= 0 ? ::fdopen(outCopy, "w") : nullptr;
  std::FILE* inFile = inCopy >= 0 ? ::fdopen(inCopy, "r") : nullptr;
  if (!outFile || !inFile) {
    error = std::string("cannot use the terminal: ") + std::strerror(errno);
    if (outFile)
      std::fclose(outFile);
    else if (outCopy >= 0)
      ::close(outCopy);
    if (inFile)
      std::fclose(inFile);
    else if (inCopy >= 0)
      ::close(inCopy);
    return nullptr;
  }
  SCREEN* curses = newterm(termType, outFile, inFile);
  if (!curses) {
    error = "the terminal type \"" + Printable(termType) + "\" is not known";
    std::fclose(outFile);
    std::fclose(inFile);
    return nullptr;
  }
  set_term(curses);
  if (Capability("cup").empty()) {
    endwin();
    delscreen(curses);
    std::fclose(outFile);
    std::fclose(inFile);
    error = "the terminal type \"" + Printable(termType) + "\" cannot place the cursor";
    return nullptr;
  }

  auto session = std::unique_ptr<TerminalSession>(new TerminalSession(
      inFd, outFd, KeyDecoder(KeyTable(), EscDelayFromEnvironment(std::getenv("ESCDELAY")))));
  session->curses_ = curses;
  session->outFile_ = outFile;
  session->inFile_ = inFile;
  session->inModes_ = inModes;
  session->outModes_ = outModes;
  session->open_ = true;

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  keypad(stdscr, TRUE);  // sends keypad-transmit: the keys send what terminfo lists
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  const char* noColour = std::getenv("NO_COLOR");
  if (has_colors() && !(noColour && *noColour) && start_color() == OK && COLORS >= 8) {
    session->depth_ = COLORS >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
    const int combinations = (session->depth_ == ColourDepth::Sixteen ? 16 : 8) * 8;
    // With too few pairs for every combination the commonest, grey on black, takes pair 0,
    // which is the terminal's own default colours.
    session->whiteOnBlackIsPairZero_ = COLOR_PAIRS - 1 < combinations;
  }

  ArmAsyncRestore(inFd, inModes, outFd, outModes,
                  Unpadded(Capability("sgr0") + Capability("cnorm") + Capability("rmkx") +
                           Capability("rmcup")));
  active = session.get();
  SetTerminalRestoreHook(&RestoreActive);
  static bool exitHookInstalled = false;
  if (!exitHookInstalled) {
    std::atexit(&RestoreActive);  // also for a plain exit() that skips EndProgram
    exitHookInstalled = true;
  }
  session->CheckSize();
  return session;
}

TerminalSession::~TerminalSession() {
  Close();
  if (curses_) delscreen(curses_);
  if (outFile_) std::fclose(outFile_);
  if (inFile_) std::fclose(inFile_);
}

void TerminalSession::Close() {
  if (!open_) return;
  open_ = false;
  DisarmAsyncRestore();
  curs_set(1);
  endwin();
  ::tcsetattr(outFd_, TCSADRAIN, &outModes_);
  if (inFd_ != outFd_) ::tcsetattr(inFd_, TCSADRAIN, &inModes_);
  if (active == this) {
    active = nullptr;
    SetTerminalRestoreHook(nullptr);
  }
}

void TerminalSession::CheckSize() {
  winsize size{};
  if (::ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  getmaxyx(stdscr, rows_, cols_);
  tooSmall_ = rows_ < ScreenHeight || cols_ < ScreenWidth;
  originX_ = tooSmall_ ? 0 : (cols_ - ScreenWidth) / 2;
  originY_ = tooSmall_ ? 0 : (rows_ - ScreenHeight) / 2;
  fresh_ = false;
}

void TerminalSession::Present(const Screen& screen) {
  if (!open_) return;
  const bool resized = TakeResizeNotice();
  if (resized) CheckSize();
  // Presenting an unchanged screen is common (every key wait, every pass of a copy): it costs
  // one comparison, not a walk through every cell.
  if (!resized && fresh_ && !tooSmall_ && screen == last_) return;
  last_ = screen;
  Draw(screen);
}

void TerminalSession::Redraw() {
  fresh_ = false;
  Draw(last_);
}

void TerminalSession::Draw(const Screen& screen) {
  if (tooSmall_) {
    // Only the notice; the screen is kept in last_ and drawn whole once it fits again.
    if (!fresh_) {
      werase(stdscr);
      clearok(curscr, TRUE);
      attrset(A_NORMAL);
      mvaddnstr(0, 0, TooSmallNotice, cols_ > 0 ? cols_ : 0);
      fresh_ = true;
    }
    if (cursorShown_ != false) curs_set(0);
    cursorShown_ = false;
    refresh();
    return;
  }
  if (!fresh_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    shown_.fill(ShownCell{WideTail, -1, 0});
    fresh_ = true;
  }
  for (int y = 1; y <= ScreenHeight; ++y) {
    for (int x = 1; x <= ScreenWidth; ++x) {
      const ShownCell cell = ShowCell(screen, x, y);
      ShownCell& was = shown_[static_cast<std::size_t>((y - 1) * ScreenWidth + (x - 1))];
      if (cell == was) continue;
      was = cell;
      // A tail is drawn by its wide character, which differs too whenever the tail does.
      if (cell.Columns != 0) DrawCell(x, y, cell);
    }
  }
  PlaceCursor(screen);
  refresh();
}

void TerminalSession::DrawCell(int x, int y, const ShownCell& cell) {
  const CellStyle style = StyleOf(cell.Attr, depth_);
  attr_t attrs = A_NORMAL;
  if (style.Bold) attrs |= A_BOLD;
  if (style.Reverse) attrs |= A_REVERSE;
  if (style.Underline) attrs |= A_UNDERLINE;
  const short pair = depth_ == ColourDepth::Monochrome ? 0 : PairFor(style.Fg, style.Bg);
  const wchar_t text[2] = {static_cast<wchar_t>(cell.Ch), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(originY_ + y - 1, originX_ + x - 1, &cc);
}

short TerminalSession::PairFor(int fg, int bg) {
  if (whiteOnBlackIsPairZero_ && fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
  const int key = fg * 16 + bg;
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  // Made as first needed, so a terminal with few pairs still has one for each colour in use.
  short pair = 0;
  if (nextPair_ < COLOR_PAIRS && nextPair_ <= SHRT_MAX &&
      init_pair(static_cast<short>(nextPair_), static_cast<short>(fg), static_cast<short>(bg)) ==
          OK)
    pair = static_cast<short>(nextPair_++);
  pairs_.emplace(key, pair);
  return pair;
}

void TerminalSession::PlaceCursor(const Screen& screen) {
  const bool show = screen.CursorVisible && Screen::Contains(screen.CursorX, screen.CursorY);
  if (show) {
    wmove(stdscr, originY_ + screen.CursorY - 1, originX_ + screen.CursorX - 1);
  } else {
    wmove(stdscr, originY_ + ScreenHeight - 1, originX_ + ScreenWidth - 1);
  }
  if (cursorShown_ != show) curs_set(show ? 1 : 0);
  cursorShown_ = show;
}

bool TerminalSession::WaitForKey(int timeoutMs) {
  if (!open_) return false;
  const std::int64_t start = NowMs();
  for (;;) {
    ReadAvailable();
    const std::int64_t now = NowMs();
    decoder_.Advance(now);
    if (decoder_.HasKey()) return true;

    // Sleep until input, the end of the wait, or the moment a lone Esc is settled.
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::int64_t left = start + timeoutMs - now;
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    if (auto deadline = decoder_.Deadline()) {
      const std::int64_t untilDeadline = *deadline - now;
      const int d = untilDeadline < 0 ? 0 : static_cast<int>(untilDeadline);
      if (wait < 0 || d < wait) wait = d;
    }
    pollfd p{inFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR && TakeResizeNotice()) {
      // Draw the new size at once rather than at the next key.
      CheckSize();
      Redraw();
    }
  }
}

void TerminalSession::ReadAvailable() {
  char buffer[256];
  // Bounded, so a flood of input cannot keep the program from answering.
  for (int round = 0; round < 64; ++round) {
    pollfd p{inFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
      return;
    }
    const ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      HangUp();
    }
  }
}

void TerminalSession::HangUp() {
  // The terminal is gone: end as on SIGHUP, rather than spin on an input that never comes.
  EndProgram(128 + SIGHUP, {});
}

KeyCode TerminalSession::TakeKey() {
  return decoder_.TakeKey();
}

void TerminalSession::FlushInput() {
  ::tcflush(inFd_, TCIFLUSH);
  decoder_.Clear();
}

}  // namespace vornis
