#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include <term.h>
#undef move

#include "common/posix_io.h"
#include "common/program_exit.h"
#include "common/signals.h"
#include "terminal/async_restore.h"
#include "terminal/job_control.h"
#include "terminal/key_sequences.h"
#include "terminal/row_shift.h"

namespace vornis {
namespace {

TerminalSession* active = nullptr;

// A test for a key this soon after a poll or a read that found no more input answers from
// that: a byte that came since is read by the next wait, as if it had come a moment later.
// It spares the idle program a poll before every present and after every wait.
constexpr std::int64_t QuietMicros = 1000;

// The monotonic clock, read straight from the C library: several times a tick while idle,
// with nothing else of the C++ runtime on that path.
std::int64_t NowUs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

std::int64_t NowMs() {
  return NowUs() / 1000;
}

std::vector<KeySequence> KeyTable() {
  std::vector<KeySequence> table;
  for (const KeyCapability& cap : KeyCapabilities())
    if (std::string seq = TerminfoString(cap.Name); !seq.empty()) table.push_back({seq, cap.Code});
  for (KeySequence& seq : FixedKeySequences()) table.push_back(std::move(seq));
  return table;
}

bool SameRow(const Screen& a, const Screen& b, int y) {
  // Rows copied from one another and not written since are the same bytes, padding and all:
  // one memcmp, instead of a comparison cell by cell, which only rows that differ in some byte
  // need.
  const Cell* const ra = &a.At(1, y);
  const Cell* const rb = &b.At(1, y);
  const int width = a.Width();
  if (std::memcmp(ra, rb, static_cast<std::size_t>(width) * sizeof(Cell)) == 0) return true;
  for (int x = 0; x < width; ++x)
    if (ra[x] != rb[x]) return false;
  return true;
}

bool PrintableAscii(char32_t ch) {
  return ch >= 0x20 && ch < 0x7F;
}

// Row y of now is row y of before moved left by one cell, with one new cell, and every cell of
// both is printable ASCII, so each shows as itself in one column (MovedLeftByOne of their
// shown forms), without a ShowCell of the row.
bool RawMovedLeftByOne(const Screen& now, const Screen& before, int y) {
  const Cell* const was = &before.At(1, y);
  const Cell* const is = &now.At(1, y);
  const int width = now.Width();
  for (int x = 0; x < width; ++x)
    if (!PrintableAscii(was[x].Ch)) return false;
  if (!PrintableAscii(is[width - 1].Ch)) return false;
  for (int x = 0; x + 1 < width; ++x)
    if (is[x] != was[x + 1]) return false;
  return true;
}

void CopyRow(Screen& to, const Screen& from, int y) {
  std::memcpy(&to.At(1, y), &from.At(1, y), static_cast<std::size_t>(from.Width()) * sizeof(Cell));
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

bool OutOfMemory() {
  void* room = std::malloc(1 << 20);
  std::free(room);
  return room == nullptr;
}

// A full file table, found by trying one more open: the reason a file of the system (a locale,
// the terminal database) could not be opened, where the failure itself says no more.
std::string FullFileTable() {
  const UniqueFd probe(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!probe && (errno == EMFILE || errno == ENFILE)) return std::strerror(errno);
  return {};
}

// Box drawing and the code page 437 glyphs need a UTF-8 character set: the user's, else C.UTF-8.
// Without one every glyph would be a blank, so the reason is returned instead, empty when a
// UTF-8 locale is in use.
std::string UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (CodesetIsUtf8()) return {};
  errno = 0;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") && CodesetIsUtf8()) return {};
  // A locale that cannot be mapped for want of memory, or opened for want of a descriptor,
  // fails like one that is not there.
  if (OutOfMemory()) return "not enough memory to load the UTF-8 locale";
  if (const std::string full = FullFileTable(); !full.empty())
    return "cannot load the UTF-8 locale: " + full;
  return "no UTF-8 locale is available (LANG or LC_ALL name one that is not installed)";
}

// Why setupterm gave up. A failed open of the terminal database is followed by others that
// overwrite errno, so a full file table is found by trying one more, and want of memory by
// asking for some.
std::string SetupFailure(int error, const char* termType) {
  if (error == ENOMEM || OutOfMemory()) return "not enough memory to set up the terminal";
  if (const std::string full = FullFileTable(); !full.empty())
    return "cannot set up the terminal: " + full;
  return "the terminal type \"" + Printable(termType) + "\" is not known";
}

// The program's modes: raw input (no signals, no line editing, no flow control, no CR to LF),
// no echo, eight bits, output as it is but for the line discipline's own processing; curses'
// raw(), noecho(), nonl(), meta() and intrflush(FALSE) set the same.
termios RawModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | ISTRIP);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_lflag |= NOFLSH;
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd, KeyDecoder decoder, TerminfoCaps caps)
    : inFd_(inFd),
      outFd_(outFd),
      caps_(std::move(caps)),
      painter_(caps_),
      decoder_(std::move(decoder)) {}

namespace {

// Why the terminal cannot be opened before anything is changed, empty when it can; the modes
// it has are read into inModes and outModes.
std::string RefusalToOpen(int inFd, int outFd, const char* termType, termios& inModes,
                          termios& outModes) {
  if (active) return "the terminal is already in use";
  if (!termType || !*termType) return "TERM is not set, so the terminal's type is unknown";
  if (std::string error = UseUtf8Locale(); !error.empty()) return error;
  if (::tcgetattr(inFd, &inModes) != 0 || ::tcgetattr(outFd, &outModes) != 0)
    return "standard input and output must be a terminal";
  return {};
}

}  // namespace

Result<std::unique_ptr<TerminalSession>> TerminalSession::Open(int inFd, int outFd,
                                                               const char* termType, bool mouse) {
  using Opened = Result<std::unique_ptr<TerminalSession>>;
  termios inModes{};
  termios outModes{};
  if (std::string why = RefusalToOpen(inFd, outFd, termType, inModes, outModes); !why.empty())
    return Opened::Failure(Outcome::Failed, std::move(why));
  // Ours before anything changes: the modes are saved and their restore armed first.
  ArmAsyncRestore(inFd, inModes, outFd, outModes, {});
  InstallSignalHandlers(&AsyncRestoreTerminal);

  // The terminal database's entry, read by libtinfo; it changes no mode and sends nothing.
  errno = 0;
  int status = 0;
  if (setupterm(termType, outFd, &status) != 0) {  // OK is 0, ERR -1
    std::string why = SetupFailure(errno, termType);
    DisarmAsyncRestore();
    return Opened::Failure(Outcome::Failed, std::move(why));
  }
  TERMINAL* const entry = cur_term;
  auto giveUp = [&](std::string why) {
    del_curterm(entry);
    DisarmAsyncRestore();
    return Opened::Failure(Outcome::Failed, std::move(why));
  };

  std::unique_ptr<TerminalSession> session;
  try {
    TerminfoCaps caps = TerminfoCaps::FromCurrentTerminal();
    if (caps.Cup.empty())
      return giveUp("the terminal type \"" + Printable(termType) + "\" cannot place the cursor");
    session.reset(new TerminalSession(
        inFd, outFd, KeyDecoder(KeyTable(), EscDelayFromEnvironment(std::getenv("ESCDELAY"))),
        std::move(caps)));
  } catch (const std::bad_alloc&) {
    return giveUp("not enough memory to set up the terminal");
  }
  TerminalSession& s = *session;
  s.terminfo_ = entry;
  s.inModes_ = inModes;
  s.outModes_ = outModes;
  s.ChooseLooks();
  s.ChooseModeStrings(mouse);
  s.TakeTerminal();
  return Opened::Success(std::move(session));
}

void TerminalSession::ChooseLooks() {
  const char* noColour = std::getenv("NO_COLOR");
  if (painter_.CanColour() && caps_.Colours >= 8 && caps_.Pairs > 0 && !(noColour && *noColour))
    depth_ = caps_.Colours >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
  for (int attr = 0; attr < 256; ++attr) {
    const CellStyle style = StyleOf(static_cast<std::uint8_t>(attr), depth_);
    TermLook& look = looks_[static_cast<std::size_t>(attr)];
    look = {style.Bold, style.Reverse, style.Underline, -1, -1};
    if (depth_ != ColourDepth::Monochrome) {
      look.Fg = style.Fg;
      look.Bg = style.Bg;
    }
  }
  normal_ = looks_[0x07];
}

void TerminalSession::ChooseModeStrings(bool mouse) {
  const TerminfoCaps& caps = caps_;
  // Pasted text comes bracketed, so the decoder can drop it whole. Terminals whose terminfo does
  // not list the marks still speak the standard form if they speak ANSI cursor addressing;
  // others ignore a private mode they do not know.
  pasteOn_ = caps.Be;
  pasteOff_ = caps.Bd;
  if (pasteOn_.empty() && caps.Cup.starts_with("\x1b[")) {
    pasteOn_ = "\x1b[?2004h";
    pasteOff_ = "\x1b[?2004l";
  }
  // Clicks and the wheel as SGR reports (1006), for presses (1000) and drags (1002), which the
  // decoder reads whatever their coordinates; a terminal without them ignores the modes.
  if (mouse && caps.Cup.starts_with("\x1b[")) {
    mouseOn_ = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
    mouseOff_ = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
  }
  // A row that moved left by one (the title scroll, on every tick) is sent as delete-character
  // and the new cell. Not on a terminal that needs a delete mode, nor on one where moving the
  // cursor with colours set is unsafe, since the cursor moves with the new cell's colours set.
  deleteChar_ = caps.Dch1;
  if (deleteChar_.empty() && !caps.Dch.empty()) deleteChar_ = Unpadded(tiparm(caps.Dch.c_str(), 1));
  if (!caps.Smdc.empty() || !caps.MoveInStandout) deleteChar_.clear();
  // Without an alternate screen, the program's screen would stay under the shell's prompt: it is
  // cleared instead when the terminal is given back, cursor in the top left corner.
  if (caps.Smcup.empty()) clearOnGiveBack_ = caps.Clear;
}

void TerminalSession::TakeTerminal() {
  const TerminfoCaps& caps = caps_;
  CheckSize();
  // What curses sends when it takes a terminal: the alternate screen, the whole screen as the
  // scrolling region, normal video, no insert mode, automatic margins, eight-bit input
  // (meta), keypad transmit; then bracketed paste and mouse reporting.
  openBytes_ = caps.Smcup;
  if (!caps.Csr.empty()) openBytes_ += Unpadded(tiparm(caps.Csr.c_str(), 0, rows_ - 1));
  openBytes_ += caps.Sgr0 + caps.Rmir + (caps.AutoMargins ? caps.Smam : std::string()) + caps.Smm +
                caps.Smkx + pasteOn_ + mouseOn_;

  rawModes_ = RawModes(outModes_);
  ::tcsetattr(outFd_, TCSADRAIN, &rawModes_);
  if (inFd_ != outFd_) {
    const termios rawIn = RawModes(inModes_);
    ::tcsetattr(inFd_, TCSADRAIN, &rawIn);
  }
  open_ = true;
  ArmAsyncRestore(
      inFd_, inModes_, outFd_, outModes_,
      caps.Sgr0 + caps.Cnorm + caps.Rmkx + mouseOff_ + pasteOff_ + caps.Rmcup + clearOnGiveBack_);
  InstallJobControlHandlers();
  active = this;
  painter_.Raw(openBytes_);
  painter_.CursorAt(-1, -1);  // csr may home it
  if (!caps.Sgr0.empty()) painter_.LookNormal();
  Flush();
}

TerminalSession::~TerminalSession() {
  Close();
  if (terminfo_) del_curterm(terminfo_);
}

void TerminalSession::Close() {
  if (!open_) return;
  open_ = false;
  DisarmAsyncRestore();
  // As curses' endwin leaves it: cursor shown, normal video and colours, the cursor in the
  // bottom left corner, the main screen, keypad transmit off.
  painter_.Raw(mouseOff_ + pasteOff_ + caps_.Cnorm + caps_.Sgr0);
  if (depth_ != ColourDepth::Monochrome) painter_.Raw(caps_.OrigPair);
  painter_.Forget();
  painter_.MoveTo(rows_ - 1, 0);
  painter_.Raw(caps_.Rmcup + caps_.Rmkx + clearOnGiveBack_);
  Flush();
  ::tcsetattr(outFd_, TCSADRAIN, &outModes_);
  if (inFd_ != outFd_) ::tcsetattr(inFd_, TCSADRAIN, &inModes_);
  if (active == this) active = nullptr;
}

void TerminalSession::Send(const std::string& bytes) {
  painter_.Raw(bytes);
  Flush();
}

void TerminalSession::Flush() {
  const std::string& bytes = painter_.Bytes();
  // A terminal that is gone takes nothing; its hang-up is noticed on the input side.
  if (!bytes.empty()) WriteAll(outFd_, bytes.data(), bytes.size());
  painter_.Clear();
}

void TerminalSession::Suspend() {
  // The handler gives the terminal back and stops; it returns once the process is continued.
  ::raise(SIGTSTP);
  TakeContinueNotice();
  Resume();
}

void TerminalSession::Resume() {
  // Whoever had the terminal meanwhile may have changed any mode: every one is set again, and
  // neither the cursor, its place nor the look in force is known.
  ::tcsetattr(outFd_, TCSADRAIN, &rawModes_);
  if (inFd_ != outFd_) {
    const termios rawIn = RawModes(inModes_);
    ::tcsetattr(inFd_, TCSADRAIN, &rawIn);
  }
  painter_.Forget();
  painter_.Raw(openBytes_);
  if (!caps_.Sgr0.empty()) painter_.LookNormal();
  cursorShown_.reset();
  CheckSize();
  Redraw();
}

void TerminalSession::CheckSize() {
  winsize size{};
  if (::ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    cols_ = size.ws_col;
  } else {
    // A terminal that does not say its size: the environment's, else terminfo's.
    const char* envRows = std::getenv("LINES");
    const char* envCols = std::getenv("COLUMNS");
    rows_ = envRows ? std::atoi(envRows) : 0;
    cols_ = envCols ? std::atoi(envCols) : 0;
    if (rows_ <= 0) rows_ = caps_.Lines > 0 ? caps_.Lines : 24;
    if (cols_ <= 0) cols_ = caps_.Columns > 0 ? caps_.Columns : 80;
  }
  painter_.SetSize(rows_, cols_);
  PlaceScreen();
}

void TerminalSession::PlaceScreen() {
  tooSmall_ = rows_ < DesignHeight || cols_ < DesignWidth;
  originX_ = tooSmall_ ? 0 : (cols_ - width_) / 2;
  originY_ = tooSmall_ ? 0 : (rows_ - height_) / 2;
  cropped_ = !tooSmall_ && (width_ > cols_ || height_ > rows_);
  fresh_ = false;
}

void TerminalSession::AdoptSize(const Screen& screen) {
  width_ = screen.Width();
  height_ = screen.Height();
  last_ = Screen(width_, height_);
  lastSource_ = nullptr;
  const auto w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
  shown_.assign(w * h, ShownCell{});
  rowWork_.assign(h, std::vector<ShownCell>(w));
  changedRows_.assign(h, 0);
  PlaceScreen();
}

void TerminalSession::Present(const Screen& screen) {
  if (!open_) return;
  if (TakeContinueNotice()) Resume();
  bool resized = TakeResizeNotice();
  if (resized) {
    CheckSize();
    resizePending_ = true;
  }
  if (screen.Width() != width_ || screen.Height() != height_) {
    AdoptSize(screen);
    resized = true;
  }
  // Presenting an unchanged screen is common (every key wait, every pass of a copy): only the
  // rows the toolkit wrote since this screen was presented here are compared with what was
  // presented (a screen presented here for the first time counts as written everywhere), and
  // only those that differ are looked at again, and copied.
  const bool all = &screen != lastSource_;
  lastSource_ = &screen;
  const bool cursorSame = screen.CursorX == last_.CursorX && screen.CursorY == last_.CursorY &&
                          screen.CursorVisible == last_.CursorVisible;
  RowFlags& changed = changedRows_;
  bool any = false;
  for (int y = 1; y <= height_; ++y) {
    const bool maybe = all || screen.RowWritten(y);
    changed[static_cast<std::size_t>(y - 1)] = maybe && !SameRow(screen, last_, y);
    any = any || changed[static_cast<std::size_t>(y - 1)];
  }
  screen.ForgetWrites();
  if (!resized && fresh_ && !tooSmall_ && !any && cursorSame) return;
  Draw(screen, &changed);
  for (int y = 1; y <= height_; ++y)
    if (changed[static_cast<std::size_t>(y - 1)]) CopyRow(last_, screen, y);
  last_.CursorX = screen.CursorX;
  last_.CursorY = screen.CursorY;
  last_.CursorVisible = screen.CursorVisible;
}

void TerminalSession::Redraw() {
  fresh_ = false;
  Draw(last_, nullptr);
}

void TerminalSession::ClearTerminal() {
  painter_.SetLook(normal_);
  if (!caps_.Clear.empty()) {
    painter_.Raw(caps_.Clear);  // clears and homes the cursor
    painter_.CursorAt(0, 0);
  } else if (!caps_.Ed.empty()) {
    painter_.MoveTo(0, 0);
    painter_.Raw(caps_.Ed);
  } else {
    std::fill(shown_.begin(), shown_.end(), ShownCell{WideTail, -1, 0});
    return;
  }
  // Cleared cells are blanks in the look in force where the terminal erases in its background
  // colour (bce) and where there are no colours; elsewhere their colours are the terminal's
  // own, so every cell is drawn.
  std::fill(shown_.begin(), shown_.end(), BlankAfterErase());
}

void TerminalSession::Draw(const Screen& screen, const RowFlags* before) {
  if (tooSmall_) {
    // Only the notice; the screen is kept in last_ and drawn whole once it fits again.
    ShowCursor(false);
    if (!fresh_) {
      painter_.SetLook(normal_);
      painter_.MoveTo(0, 0);
      if (!caps_.Clear.empty()) painter_.Raw(caps_.Clear);
      if (!caps_.Ed.empty() && caps_.Clear.empty()) painter_.Raw(caps_.Ed);
      painter_.CursorAt(0, 0);
      // Not into the last column of a one-line terminal, which could scroll it.
      const int room = rows_ > 1 ? cols_ : cols_ - 1;
      for (const char* p = TooSmallNotice; *p && p - TooSmallNotice < room; ++p)
        painter_.Put(static_cast<unsigned char>(*p), 1);
      fresh_ = true;
    }
    Flush();
    return;
  }
  const CursorSpot spot = CursorFor(screen);
  // Hidden first, so that it is never seen crossing the screen while the cells go out.
  if (!spot.Shown) ShowCursor(false);
  const bool whole = !fresh_ || !before;
  if (whole) {
    ClearTerminal();
    fresh_ = true;
  }
  // The rows that changed, as they are to be shown.
  Rows& rows = rowWork_;
  // Kept from call to call: a marquee tick, ten a second, allocates nothing here.
  RowFlags& changed = drawnRows_;
  changed.assign(static_cast<std::size_t>(height_), 0);
  int count = 0;
  const auto show = [&](int y) {
    for (int x = 1; x <= width_; ++x)
      rows[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)] =
          ShowCell(screen, x, y);
    changed[static_cast<std::size_t>(y - 1)] = true;
  };
  for (int y = 1; y <= height_; ++y) {
    if (!whole && !(*before)[static_cast<std::size_t>(y - 1)]) continue;
    // The title scroll's tick, told from the cells themselves: it goes out at once as a
    // delete-character, and the row then shows what it must.
    if (!whole && !cropped_ && RawMovedLeftByOne(screen, last_, y)) {
      const Cell& added = screen.At(width_, y);
      if (SendLeftShift(y, ShownCell{added.Ch, 1, added.Attr})) continue;
    }
    show(y);
    ++count;
  }
  // Lines that moved up or down together (a list scrolled by a row) go as the terminal's own
  // line moves; the rows they pass through are then compared with what they show again.
  int movedFrom = 1, movedTo = 0;
  if (!whole && !cropped_ && count >= 3 && painter_.CanScroll()) {
    if (const std::optional<ScrollPlan> plan = PlanScroll(rows, changed)) {
      ScrollRows(*plan);
      movedFrom = plan->First;
      movedTo = plan->Last;
      for (int y = movedFrom; y <= movedTo; ++y)
        if (!changed[static_cast<std::size_t>(y - 1)]) show(y);
    }
  }
  for (int y = 1; y <= height_; ++y) {
    if (!changed[static_cast<std::size_t>(y - 1)]) continue;
    const auto& row = rows[static_cast<std::size_t>(y - 1)];
    const std::span<ShownCell> was(&shown_[static_cast<std::size_t>((y - 1) * width_)],
                                   static_cast<std::size_t>(width_));
    const bool moved = y >= movedFrom && y <= movedTo;
    if (!whole && !moved && !cropped_ && MovedLeftByOne(was, row)) SendLeftShift(y, row.back());
    PaintRow(y, row);
  }
  if (spot.Shown) {
    painter_.MoveTo(spot.Y, spot.X);
    ShowCursor(true);
  } else if (caps_.Civis.empty()) {
    // A cursor that cannot be hidden waits in the screen's bottom right corner.
    painter_.MoveTo(spot.Y, spot.X);
  }
  Flush();
}

void TerminalSession::PaintRow(int y, std::span<const ShownCell> row) {
  const int trow = originY_ + y - 1;
  // A row the terminal has no room for (a screen larger than it) is not shown.
  if (trow < 0 || trow >= rows_) return;
  ShownCell* const was = &shown_[static_cast<std::size_t>((y - 1) * width_)];
  const auto at = [](int x) { return static_cast<std::size_t>(x - 1); };
  for (int x = 1; x <= width_; ++x) {
    const ShownCell& cell = row[at(x)];
    ShownCell& shown = was[at(x)];
    if (cell == shown) continue;
    // A tail is drawn by its wide character, which differs too whenever the tail does.
    if (cell.Columns == 0) {
      shown = cell;
      continue;
    }
    const int tcol = originX_ + x - 1;
    if (tcol < 0 || tcol + cell.Columns > cols_) continue;  // beyond the terminal's edge
    const TermLook& look = looks_[cell.Attr];
    // The cells from the cursor up to this one, already right and in the look in force, may
    // take fewer bytes written again than a move over them.
    if (!cropped_ && painter_.Row() == trow && painter_.Col() >= originX_ &&
        painter_.Col() < tcol && painter_.LookKnown()) {
      const std::size_t move = painter_.MoveCost(trow, tcol);
      std::size_t fill = 0;
      bool cheaper = true;
      for (int c = painter_.Col(); c < tcol && cheaper; ++c) {
        const ShownCell& gap = row[at(c - originX_ + 1)];
        cheaper = gap.Columns == 1 && gap == was[at(c - originX_ + 1)] &&
                  looks_[gap.Attr] == painter_.Look();
        fill += gap.Ch < 0x80 ? 1 : gap.Ch < 0x800 ? 2 : gap.Ch < 0x10000 ? 3 : 4;
        cheaper = cheaper && fill < move;
      }
      if (cheaper)
        for (int c = painter_.Col(); c < tcol; ++c) painter_.Put(row[at(c - originX_ + 1)].Ch, 1);
    }
    // A run of blanks in one look may go out as an erase (ech), and a move past it if more of
    // the row is to change; the terminal's bottom right cell with the rest, since nothing is
    // written there.
    if (!cropped_ && cell.Ch == U' ' && cell.Columns == 1 && painter_.CanErase(look)) {
      int n = 1;
      while (x + n <= width_ && row[at(x + n)] == cell) ++n;
      bool more = false;
      for (int c = x + n; c <= width_ && !more; ++c) more = row[at(c)] != was[at(c)];
      if (painter_.EraseCost(n) + (more ? 5 : 0) < static_cast<std::size_t>(n)) {
        painter_.MoveTo(trow, tcol);
        painter_.SetLook(look);
        painter_.Erase(n);
        for (int c = x; c < x + n; ++c) was[at(c)] = cell;
        x += n - 1;
        continue;
      }
    }
    if (caps_.AutoMargins && trow == rows_ - 1 && tcol + cell.Columns == cols_) {
      // The terminal's bottom right cell: writing it plainly could scroll the terminal.
      const ShownCell& left = x > 1 ? row[at(x - 1)] : cell;
      painter_.PutAtLowerRight(cell.Ch, cell.Columns, look, left.Columns == 1 ? left.Ch : U' ',
                               looks_[left.Attr]);
    } else {
      painter_.MoveTo(trow, tcol);
      painter_.SetLook(look);
      painter_.Put(cell.Ch, cell.Columns);
    }
    shown = cell;
    if (cell.Columns == 2 && x < width_) was[at(x + 1)] = row[at(x + 1)];
  }
}

std::optional<TerminalSession::ScrollPlan> TerminalSession::PlanScroll(
    const Rows& rows, const RowFlags& changed) const {
  const auto index = [](int y) { return static_cast<std::size_t>(y - 1); };
  const auto width = static_cast<std::size_t>(width_);
  const int height = height_;
  const auto shownRow = [&](int y) { return &shown_[index(y) * width]; };
  const auto newRow = [&](int y) {
    return changed[index(y)] ? rows[index(y)].data() : shownRow(y);
  };
  const auto differ = [width](const ShownCell* a, const ShownCell* b) {
    int n = 0;
    for (std::size_t x = 0; x < width; ++x) n += a[x] != b[x];
    return n;
  };
  const ShownCell blank = BlankAfterErase();
  // Cells each row would need drawn as it stands, and as one of the blank lines a move brings in.
  std::vector<int> stay(index(height + 1)), fresh(index(height + 1));
  for (int y = 1; y <= height; ++y) {
    stay[index(y)] = changed[index(y)] ? differ(newRow(y), shownRow(y)) : 0;
    int n = 0;
    for (std::size_t x = 0; x < width; ++x) n += newRow(y)[x] != blank;
    fresh[index(y)] = n;
  }
  // A move costs about as many bytes as this many cells (two cursor moves, a delete and an
  // insert of lines); it must save more than that.
  constexpr int MoveCells = 24;
  int bestGain = MoveCells;
  std::optional<ScrollPlan> best;
  for (const int k : {1, -1, 2, -2, 3, -3}) {
    // What row y gains from showing the line k rows below it (above it for k < 0).
    std::vector<int> gain(index(height + 1), 0);
    for (int y = 1; y <= height; ++y) {
      const int from = y + k;
      if (from >= 1 && from <= height)
        gain[index(y)] = stay[index(y)] - differ(newRow(y), shownRow(from));
    }
    // Rows a..b take the lines k below them; the k rows the move leaves come in blank.
    for (int a = std::max(1, 1 - k); a <= std::min(height, height - k); ++a) {
      int sum = 0;
      for (int b = a; b <= std::min(height, height - k); ++b) {
        sum += gain[index(b)];
        int left = 0;
        const int from = k > 0 ? b + 1 : a + k;
        for (int v = from; v < from + (k > 0 ? k : -k); ++v)
          left += fresh[index(v)] - stay[index(v)];
        if (sum - left > bestGain) {
          bestGain = sum - left;
          best = ScrollPlan{std::min(a, a + k), std::max(b, b + k), k};
        }
      }
    }
  }
  return best;
}

ShownCell TerminalSession::BlankAfterErase() const {
  // Where the terminal erases in the background colour in force (which is the normal one when
  // it erases or moves lines) and where there are no colours, an erased cell is a normal blank;
  // elsewhere it is in the terminal's own colours, which no cell has.
  if (caps_.BackColourErase || depth_ == ColourDepth::Monochrome) return ShownCell{U' ', 1, 0x07};
  return ShownCell{WideTail, -1, 0};
}

void TerminalSession::ScrollRows(const ScrollPlan& plan) {
  painter_.SetLook(normal_);  // the lines brought in take the colours in force
  painter_.ScrollLines(originY_ + plan.First - 1, originY_ + plan.Last - 1, plan.By);
  const auto row = [&](int y) { return shown_.begin() + (y - 1) * width_; };
  const ShownCell blank = BlankAfterErase();
  if (plan.By > 0) {
    for (int y = plan.First; y <= plan.Last - plan.By; ++y)
      std::copy(row(y + plan.By), row(y + plan.By) + width_, row(y));
    for (int y = plan.Last - plan.By + 1; y <= plan.Last; ++y)
      std::fill(row(y), row(y) + width_, blank);
  } else {
    for (int y = plan.Last; y >= plan.First - plan.By; --y)
      std::copy(row(y + plan.By), row(y + plan.By) + width_, row(y));
    for (int y = plan.First; y < plan.First - plan.By; ++y)
      std::fill(row(y), row(y) + width_, blank);
  }
}

bool TerminalSession::SendLeftShift(int y, const ShownCell& added) {
  if (deleteChar_.empty()) return false;
  const int row = originY_ + y - 1;
  const int left = originX_;
  const int right = originX_ + width_ - 1;
  // Writing the terminal's bottom right cell may scroll it; the cells go out one by one there.
  if (row == rows_ - 1 && right == cols_ - 1) return false;
  painter_.MoveTo(row, left);
  // The cell the delete frees at the terminal's edge takes the colours in force (back colour
  // erase): the margin's, unless the screen reaches the edge and the new cell covers it.
  if (right < cols_ - 1) painter_.SetLook(normal_);
  painter_.Raw(deleteChar_);
  painter_.MoveTo(row, right);
  painter_.SetLook(looks_[added.Attr]);
  painter_.Put(added.Ch, 1);  // printable ASCII (MovedLeftByOne)
  ShownCell* shown = &shown_[static_cast<std::size_t>((y - 1) * width_)];
  std::move(shown + 1, shown + width_, shown);
  shown[width_ - 1] = added;
  return true;
}

TerminalSession::CursorSpot TerminalSession::CursorFor(const Screen& screen) const {
  const int y = originY_ + screen.CursorY - 1, x = originX_ + screen.CursorX - 1;
  if (screen.CursorVisible && screen.Contains(screen.CursorX, screen.CursorY) && y >= 0 &&
      y < rows_ && x >= 0 && x < cols_)
    return {y, x, true};
  // Hidden: in the bottom right corner of the screen, or of the terminal where that is nearer.
  return {std::min(originY_ + height_, rows_) - 1, std::min(originX_ + width_, cols_) - 1, false};
}

void TerminalSession::ShowCursor(bool shown) {
  if (cursorShown_ == shown) return;
  painter_.Raw(shown ? caps_.Cnorm : caps_.Civis);
  cursorShown_ = shown;
}

bool TerminalSession::QuietAt(std::int64_t nowUs) const {
  return quietAtUs_ >= 0 && nowUs - quietAtUs_ < QuietMicros;
}

void TerminalSession::NoteQuiet() {
  quietAtUs_ = NowUs();
}

bool TerminalSession::WaitForKey(int timeoutMs) {
  if (!open_) return false;
  if (resizePending_) return true;
  std::int64_t nowUs = NowUs();
  // A test for a key a moment after the line was found quiet, with nothing decoded or
  // unfinished: the answer is known (a resize meanwhile is drawn by the next present or wait).
  if (timeoutMs == 0 && !decoder_.HasKey() && !decoder_.Deadline() && QuietAt(nowUs)) return false;
  const std::int64_t start = nowUs / 1000;
  bool readable = false;  // the last poll said input is waiting
  for (;;) {
    if (readable || !QuietAt(nowUs)) {
      ReadAvailable(64, readable);
      nowUs = NowUs();
    }
    readable = false;
    const std::int64_t now = nowUs / 1000;
    decoder_.Advance(now);
    if (TakeResizeNotice()) {
      CheckSize();
      Redraw();
      resizePending_ = true;
    }
    // The size changed: told as a key, so the program can lay its screen out again.
    if (resizePending_) return true;
    DropBlindKeys();
    if (decoder_.HasKey()) return true;

    // Sleep until input, the end of the wait, or the moment a lone Esc is settled.
    int wait = -1;
    bool toTheEnd = true;  // the sleep lasts as long as the wait has left
    if (timeoutMs >= 0) {
      const std::int64_t left = start + timeoutMs - now;
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    if (auto deadline = decoder_.Deadline()) {
      const std::int64_t untilDeadline = *deadline - now;
      const int d = untilDeadline < 0 ? 0 : static_cast<int>(untilDeadline);
      if (wait < 0 || d < wait) {
        wait = d;
        toTheEnd = false;
      }
    }
    pollfd p{inFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    nowUs = NowUs();
    if (ready > 0) {
      if (p.revents & POLLIN) {
        readable = true;
      } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        HangUp();
      }
    } else if (ready == 0) {
      quietAtUs_ = nowUs;
      // The whole wait went by without input: it is over, however the clock rounds.
      if (toTheEnd) {
        decoder_.Advance(nowUs / 1000);
        DropBlindKeys();
        return decoder_.HasKey();
      }
    } else if (errno == EINTR) {
      if (TakeContinueNotice()) {
        Resume();
      } else if (TakeResizeNotice()) {
        // Draw the new size at once rather than at the next key, and tell it as one.
        CheckSize();
        Redraw();
        resizePending_ = true;
        return true;
      }
    }
  }
}

bool TerminalSession::ReadAvailable(int rounds, bool readable) {
  char buffer[256];
  // Bounded, so a flood of input cannot keep the program from answering.
  for (int round = 0; round < rounds; ++round) {
    if (!readable) {
      pollfd p{inFd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) NoteQuiet();
      if (ready <= 0) return true;
      if (!(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
        return true;
      }
    }
    readable = false;
    const ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs());
      // A read that did not fill the buffer took all the terminal had.
      if (static_cast<std::size_t>(n) < sizeof buffer) {
        NoteQuiet();
        return true;
      }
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
  if (std::exchange(resizePending_, false)) return KeyResize;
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
    if (tooSmall_ || !last_.Contains(mouse_.X, mouse_.Y)) return KeyNone;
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
