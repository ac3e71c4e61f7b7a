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
#include <new>
#include <vector>

#include <curses.h>
#include <term.h>
// curses defines move() as a macro, which would take std::move with it.
#undef move

#include "common/posix_io.h"
#include "common/program_exit.h"
#include "common/signals.h"
#include "ui/terminal/async_restore.h"
#include "ui/terminal/job_control.h"
#include "ui/terminal/key_sequences.h"
#include "ui/terminal/row_shift.h"

namespace vornis {
namespace {

TerminalSession* active = nullptr;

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

bool SameRow(const Screen& a, const Screen& b, int y) {
  for (int x = 1; x <= ScreenWidth; ++x)
    if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

// A name from the environment, fit to be quoted in a message.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text; *p && out.size() < 64; ++p)
    out.push_back(*p >= 0x20 && *p < 0x7F ? *p : '?');
  return out;
}

bool CodesetIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// Box drawing and the code page 437 glyphs need a UTF-8 character set: the user's, else C.UTF-8.
// Without one curses draws every glyph as a blank, so the reason is returned instead, empty
// when a UTF-8 locale is in use.
std::string UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (CodesetIsUtf8()) return {};
  errno = 0;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") && CodesetIsUtf8()) return {};
  // A locale that cannot be mapped for want of memory fails like one that is not there.
  if (void* room = std::malloc(1 << 20)) {
    std::free(room);
  } else {
    return "not enough memory to load the UTF-8 locale";
  }
  return "no UTF-8 locale is available (LANG or LC_ALL name one that is not installed)";
}

// Why newterm gave up. It says nothing itself, and a failed open of the terminal database is
// followed by others that overwrite errno, so a full file table is found by trying one more.
std::string NewtermFailure(int error, const char* termType) {
  if (error == ENOMEM) return "not enough memory to set up the terminal";
  const UniqueFd probe(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!probe && (errno == EMFILE || errno == ENFILE))
    return std::string("cannot set up the terminal: ") + std::strerror(errno);
  return "the terminal type \"" + Printable(termType) + "\" is not known";
}

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd, KeyDecoder decoder)
    : inFd_(inFd), outFd_(outFd), decoder_(std::move(decoder)) {}

std::unique_ptr<TerminalSession> TerminalSession::Open(int inFd, int outFd, const char* termType,
                                                       std::string& error, bool mouse) {
  if (active) {
    error = "the terminal is already in use";
    return nullptr;
  }
  if (!termType || !*termType) {
    error = "TERM is not set, so the terminal's type is unknown";
    return nullptr;
  }
  if (error = UseUtf8Locale(); !error.empty()) return nullptr;
  termios inModes{};
  termios outModes{};
  if (::tcgetattr(inFd, &inModes) != 0 || ::tcgetattr(outFd, &outModes) != 0) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  // Ours before curses starts: curses then installs no handlers of its own for these. The
  // modes are saved and their restore armed before curses first changes them (newterm does).
  ArmAsyncRestore(inFd, inModes, outFd, outModes, {});
  InstallSignalHandlers(&AsyncRestoreTerminal);
  auto putModesBack = [&] {
    DisarmAsyncRestore();
    ::tcsetattr(outFd, TCSADRAIN, &outModes);
    if (inFd != outFd) ::tcsetattr(inFd, TCSADRAIN, &inModes);
  };

  // Each copy is the stream's once fdopen took it, and closed with the stream.
  UniqueFd outCopy(::dup(outFd));
  UniqueFd inCopy(::dup(inFd));
  std::FILE* outFile = outCopy ? ::fdopen(outCopy.Get(), "w") : nullptr;
  if (outFile) outCopy.Release();
  std::FILE* inFile = inCopy ? ::fdopen(inCopy.Get(), "r") : nullptr;
  if (inFile) inCopy.Release();
  if (!outFile || !inFile) {
    error = std::string("cannot use the terminal: ") + std::strerror(errno);
    DisarmAsyncRestore();
    if (outFile) std::fclose(outFile);
    if (inFile) std::fclose(inFile);
    return nullptr;
  }
  errno = 0;
  SCREEN* curses = newterm(termType, outFile, inFile);
  if (!curses) {
    error = NewtermFailure(errno, termType);
    putModesBack();
    std::fclose(outFile);
    std::fclose(inFile);
    return nullptr;
  }
  set_term(curses);
  auto giveUp = [&](std::string why) {
    endwin();
    delscreen(curses);
    putModesBack();
    std::fclose(outFile);
    std::fclose(inFile);
    error = std::move(why);
    return nullptr;
  };
  if (Capability("cup").empty())
    return giveUp("the terminal type \"" + Printable(termType) + "\" cannot place the cursor");

  std::unique_ptr<TerminalSession> session;
  try {
    session.reset(new TerminalSession(
        inFd, outFd, KeyDecoder(KeyTable(), EscDelayFromEnvironment(std::getenv("ESCDELAY")))));
  } catch (const std::bad_alloc&) {
    return giveUp("not enough memory to set up the terminal");
  }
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

  // Pasted text comes bracketed, so the decoder can drop it whole. Terminals whose terminfo does
  // not list the marks still speak the standard form if they speak ANSI cursor addressing;
  // others ignore a private mode they do not know.
  session->pasteOn_ = Capability("BE");
  session->pasteOff_ = Capability("BD");
  if (session->pasteOn_.empty() && Capability("cup").starts_with("\x1b[")) {
    session->pasteOn_ = "\x1b[?2004h";
    session->pasteOff_ = "\x1b[?2004l";
  }
  session->Send(session->pasteOn_);
  // Clicks and the wheel as SGR reports (1006), for presses (1000) and drags (1002), which the
  // decoder reads whatever their coordinates; a terminal without them ignores the modes.
  if (mouse && Capability("cup").starts_with("\x1b[")) {
    session->mouseOn_ = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
    session->mouseOff_ = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
  }
  session->Send(session->mouseOn_);
  // A row that moved left by one (the title scroll, on every tick) is sent as delete-character
  // and the new cell. Not on a terminal that needs a delete mode, nor on one where moving the
  // cursor with colours set is unsafe, since the cursor moves with the new cell's colours set.
  session->deleteChar_ = Capability("dch1");
  if (const std::string dch = Capability("dch"); session->deleteChar_.empty() && !dch.empty())
    session->deleteChar_ = tiparm(dch.c_str(), 1);
  if (!Capability("smdc").empty() || tigetflag(const_cast<char*>("msgr")) <= 0)
    session->deleteChar_.clear();
  // Without an alternate screen, the program's screen would stay under the shell's prompt: it is
  // cleared instead when the terminal is given back, cursor in the top left corner.
  if (Capability("smcup").empty()) session->clearOnGiveBack_ = Unpadded(Capability("clear"));

  ArmAsyncRestore(inFd, inModes, outFd, outModes,
                  Unpadded(Capability("sgr0") + Capability("cnorm") + Capability("rmkx") +
                           session->mouseOff_ + session->pasteOff_ + Capability("rmcup")) +
                      session->clearOnGiveBack_);
  InstallJobControlHandlers();
  active = session.get();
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
  Send(mouseOff_);
  Send(pasteOff_);
  curs_set(1);
  endwin();
  Send(clearOnGiveBack_);
  ::tcsetattr(outFd_, TCSADRAIN, &outModes_);
  if (inFd_ != outFd_) ::tcsetattr(inFd_, TCSADRAIN, &inModes_);
  if (active == this) active = nullptr;
}

void TerminalSession::Send(const std::string& bytes) {
  // Straight to the terminal: curses has sent all it had by every place this is called (after
  // its set-up, a refresh or an endwin), and its putp would go to stdout's buffer here.
  std::fflush(outFile_);
  const std::string unpadded = Unpadded(bytes);
  // A terminal that is gone takes nothing; its hang-up is noticed on the input side.
  WriteAll(outFd_, unpadded.data(), unpadded.size());
}

void TerminalSession::Suspend() {
  // The handler gives the terminal back and stops; it returns once the process is continued.
  ::raise(SIGTSTP);
  TakeContinueNotice();
  Resume();
}

void TerminalSession::Resume() {
  // Whoever had the terminal meanwhile may have changed any mode: every one is set again.
  reset_prog_mode();  // raw, no echo, as curses set them up
  Send(Capability("smcup"));
  keypad(stdscr, TRUE);
  Send(pasteOn_);
  Send(mouseOn_);
  // The shell shows the cursor; curses, not knowing, would not hide it again.
  curs_set(1);
  cursorShown_ = true;
  // The terminal was given back in its normal colours, whatever curses last set.
  Send(AttributeBytes(A_NORMAL, 0));
  CheckSize();
  Redraw();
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
  if (TakeContinueNotice()) Resume();
  const bool resized = TakeResizeNotice();
  if (resized) CheckSize();
  // Presenting an unchanged screen is common (every key wait, every pass of a copy): it costs
  // one comparison, not a walk through every cell.
  if (!resized && fresh_ && !tooSmall_ && screen == last_) return;
  Draw(screen, &last_);
  last_ = screen;
}

void TerminalSession::Redraw() {
  fresh_ = false;
  Draw(last_, nullptr);
}

void TerminalSession::Draw(const Screen& screen, const Screen* before) {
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
  const bool whole = !fresh_ || !before;
  if (whole) {
    werase(stdscr);
    clearok(curscr, TRUE);
    shown_.fill(ShownCell{WideTail, -1, 0});
    fresh_ = true;
  }
  bool drawn = whole;    // curses has cells to send
  bool shifted = false;  // a row went out as delete-character
  for (int y = 1; y <= ScreenHeight; ++y) {
    if (!whole && SameRow(screen, *before, y)) continue;
    std::array<ShownCell, ScreenWidth> row;
    for (int x = 1; x <= ScreenWidth; ++x)
      row[static_cast<std::size_t>(x - 1)] = ShowCell(screen, x, y);
    const std::span<ShownCell, ScreenWidth> was(
        &shown_[static_cast<std::size_t>((y - 1) * ScreenWidth)], ScreenWidth);
    if (!whole && MovedLeftByOne(was, row) && SendLeftShift(y, row.back())) shifted = true;
    for (int x = 1; x <= ScreenWidth; ++x) {
      const ShownCell& cell = row[static_cast<std::size_t>(x - 1)];
      ShownCell& shown = was[static_cast<std::size_t>(x - 1)];
      if (cell == shown) continue;
      shown = cell;
      drawn = true;
      // A tail is drawn by its wide character, which differs too whenever the tail does.
      if (cell.Columns != 0) DrawCell(x, y, cell);
    }
  }
  // A tick that only moved a row is on the terminal already; a refresh would only put the
  // normal colours back, which the next tick would have to set again.
  if (shifted && !drawn && CursorFor(screen) == cursor_ && cursorShown_ == cursor_.Shown) return;
  PlaceCursor(screen);
  refresh();
}

void TerminalSession::LookOf(std::uint8_t attr, std::uint32_t& attrs, short& pair) {
  const CellStyle style = StyleOf(attr, depth_);
  attr_t modes = A_NORMAL;
  if (style.Bold) modes |= A_BOLD;
  if (style.Reverse) modes |= A_REVERSE;
  if (style.Underline) modes |= A_UNDERLINE;
  attrs = static_cast<std::uint32_t>(modes);
  pair = depth_ == ColourDepth::Monochrome ? 0 : PairFor(style.Fg, style.Bg);
}

void TerminalSession::DrawCell(int x, int y, const ShownCell& cell) {
  std::uint32_t attrs = 0;
  short pair = 0;
  LookOf(cell.Attr, attrs, pair);
  const wchar_t text[2] = {static_cast<wchar_t>(cell.Ch), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, static_cast<attr_t>(attrs), pair, nullptr);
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

TerminalSession::CursorSpot TerminalSession::CursorFor(const Screen& screen) const {
  if (screen.CursorVisible && Screen::Contains(screen.CursorX, screen.CursorY))
    return {originY_ + screen.CursorY - 1, originX_ + screen.CursorX - 1, true};
  return {originY_ + ScreenHeight - 1, originX_ + ScreenWidth - 1, false};
}

void TerminalSession::PlaceCursor(const Screen& screen) {
  cursor_ = CursorFor(screen);
  wmove(stdscr, cursor_.Y, cursor_.X);
  if (cursorShown_ != cursor_.Shown) curs_set(cursor_.Shown ? 1 : 0);
  cursorShown_ = cursor_.Shown;
}

bool TerminalSession::WaitForKey(int timeoutMs) {
  if (!open_) return false;
  const std::int64_t start = NowMs();
  for (;;) {
    ReadAvailable();
    const std::int64_t now = NowMs();
    decoder_.Advance(now);
    if (TakeResizeNotice()) {
      CheckSize();
      Redraw();
    }
    DropBlindKeys();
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
    if (ready < 0 && errno == EINTR) {
      if (TakeContinueNotice()) {
        Resume();
      } else if (TakeResizeNotice()) {
        // Draw the new size at once rather than at the next key.
        CheckSize();
        Redraw();
      }
    }
  }
}

bool TerminalSession::ReadAvailable(int rounds) {
  char buffer[256];
  // Bounded, so a flood of input cannot keep the program from answering.
  for (int round = 0; round < rounds; ++round) {
    pollfd p{inFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return true;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
      return true;
    }
    const ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      HangUp();
    }
  }
  return false;
}

void TerminalSession::HangUp() {
  // The terminal is gone: end as on SIGHUP, rather than spin on an input that never comes.
  throw ProgramEnd{128 + SIGHUP, {}};
}

void TerminalSession::DropBlindKeys() {
  // Behind the notice the user cannot see what a key would do: only the ways out act (Ctrl+C,
  // Esc, and the suspend, which is no key of the program's).
  if (!tooSmall_) return;
  for (KeyCode key; (key = decoder_.NextKey()) != KeyNone;) {
    if (key == KeyCtrlC || key == KeyEsc || key == KeySuspend) return;
    decoder_.TakeKey();
  }
}

KeyCode TerminalSession::TakeKey() {
  DropBlindKeys();
  const KeyCode key = decoder_.TakeKey();
  if (key == KeyMouse) {
    // Reports typed with the reporting off are no clicks of the user's.
    if (mouseOn_.empty()) return KeyNone;
    // Terminal cells to the screen's; a report beside the screen, or under the notice that the
    // terminal is too small, is no click on anything.
    mouse_ = decoder_.LastMouse();
    mouse_.X -= originX_;
    mouse_.Y -= originY_;
    if (tooSmall_ || !Screen::Contains(mouse_.X, mouse_.Y)) return KeyNone;
    return key;
  }
  if (key != KeySuspend) return key;
  Suspend();
  return KeyNone;
}

void TerminalSession::FlushInput() {
  // Typed-ahead input is read through the decoder and its keys dropped, rather than thrown
  // away unread: a paste or a terminal's reply still arriving then stays one, and its rest is
  // skipped instead of read as keys. A flood beyond 1 MiB is thrown away whole, as before.
  if (ReadAvailable(4096)) {
    decoder_.DropKeys();
  } else {
    ::tcflush(inFd_, TCIFLUSH);
    decoder_.Clear();
  }
}

}  // namespace vornis
