// The real console on a pseudo-terminal, read back through a terminal emulator.
#include "terminal/terminal_session.h"

#include <poll.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "pty_terminal.h"
#include "terminal/async_restore.h"
#include "terminal/cell_style.h"
#include "ui/display_name.h"

namespace vornis {
namespace {

using test::PtyTerminal;

constexpr VTermKey Fn(int n) {
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n));
}

std::unique_ptr<TerminalSession> OpenOn(PtyTerminal& pty, const char* term = "xterm-256color") {
  auto session = TerminalSession::Open(pty.Slave(), pty.Slave(), term);
  EXPECT_TRUE(session) << session.Error;
  return std::move(session.Made);
}

void Put(Screen& screen, int x, int y, std::u32string_view text, std::uint8_t attr) {
  for (char32_t ch : text) {
    if (x > DesignWidth) break;
    screen.At(x++, y) = Cell{ch, attr};
  }
}

// The session as it opens with NO_COLOR set to value (the display test reads it then).
std::unique_ptr<TerminalSession> OpenWithNoColor(PtyTerminal& pty, const char* value) {
  ::setenv("NO_COLOR", value, 1);
  auto session = OpenOn(pty);
  ::unsetenv("NO_COLOR");
  return session;
}

KeyCode NextKey(TerminalSession& session) {
  // The key's bytes are already on their way: the wait ends as soon as they are read.
  if (!session.WaitForKey(10000)) return KeyNone;
  return session.TakeKey();
}

int Colour(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

// Every cell of the 80 x 25 screen, placed at (top, left) on the terminal, shows what the
// console means it to show, in its colours.
void ExpectShows(const PtyTerminal& pty, const Screen& screen, int top, int left,
                 ColourDepth depth) {
  for (int y = 1; y <= DesignHeight; ++y) {
    for (int x = 1; x <= DesignWidth; ++x) {
      const ShownCell want = ShowCell(screen, x, y);
      const VTermScreenCell got = pty.CellAt(top + y - 1, left + x - 1);
      SCOPED_TRACE(::testing::Message() << "column " << x << ", row " << y);
      if (want.Columns == 0) {
        EXPECT_EQ(pty.CellAt(top + y - 1, left + x - 2).width, 2);
        continue;
      }
      EXPECT_EQ(got.chars[0] == 0 ? U' ' : got.chars[0], static_cast<std::uint32_t>(want.Ch));
      EXPECT_EQ(got.chars[1], 0u);
      EXPECT_EQ(got.width, want.Columns);
      const CellStyle style = StyleOf(want.Attr, depth);
      EXPECT_EQ(got.attrs.bold != 0, style.Bold);
      EXPECT_EQ(got.attrs.reverse != 0, style.Reverse);
      EXPECT_EQ(got.attrs.underline != 0, style.Underline);
      if (depth != ColourDepth::Monochrome) {
        EXPECT_EQ(Colour(got.fg, true), style.Fg);
        EXPECT_EQ(Colour(got.bg, false), style.Bg);
      }
    }
  }
}

constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

TEST(TerminalSession, RunsInTheAlternateScreenAndGivesTheTerminalBack) {
  PtyTerminal pty(25, 80);
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.Slave(), &before), 0);
  auto session = OpenOn(pty);
  ASSERT_TRUE(session);
  Screen screen;
  screen.CursorVisible = false;
  session->Present(screen);
  pty.Pump();
  EXPECT_TRUE(pty.AltScreen);
  EXPECT_FALSE(pty.CursorVisible);
  EXPECT_NE(pty.Output().find("\x1b[?1h\x1b="), std::string::npos) << "keypad transmit is off";
  EXPECT_NE(pty.Output().find("\x1b[?2004h"), std::string::npos) << "bracketed paste is off";
  EXPECT_NE(pty.Output().find(MouseOn), std::string::npos) << "mouse reporting is off";
  termios during{};
  ::tcgetattr(pty.Slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // The same screen again, as every key wait presents it, its rows written over with what they
  // held: nothing goes out.
  const std::size_t shown = pty.Output().size();
  for (int y = 1; y <= screen.Height(); ++y)
    for (int x = 1; x <= screen.Width(); ++x) screen.At(x, y) = Cell(screen.At(x, y));
  session->Present(screen);
  pty.Pump();
  EXPECT_EQ(pty.Output().size(), shown) << testing::PrintToString(pty.Output().substr(shown));

  const std::size_t sent = pty.Output().size();
  session->Close();
  pty.Pump();
  EXPECT_FALSE(pty.AltScreen);
  EXPECT_TRUE(pty.CursorVisible);
  EXPECT_NE(pty.Output().find("\x1b[?1l\x1b>", sent), std::string::npos)
      << "keypad transmit left on";
  EXPECT_NE(pty.Output().find("\x1b[?2004l", sent), std::string::npos) << "bracketed paste left on";
  EXPECT_NE(pty.Output().find(MouseOff, sent), std::string::npos) << "mouse reporting left on";
  termios after{};
  ::tcgetattr(pty.Slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(TerminalSession, SignalRestoreGivesTheTerminalBackWithoutCurses) {
  PtyTerminal pty(25, 80);
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.Slave(), &before), 0);
  auto session = OpenOn(pty);
  ASSERT_TRUE(session);
  Screen screen;
  screen.CursorVisible = false;
  screen.At(1, 1) = Cell{U'#', 0x4F};
  session->Present(screen);
  pty.Pump();
  ASSERT_TRUE(pty.AltScreen);

  const std::size_t sent = pty.Output().size();
  AsyncRestoreTerminal();  // what a signal handler calls
  pty.Pump();
  EXPECT_FALSE(pty.AltScreen);
  EXPECT_TRUE(pty.CursorVisible);
  // Shown by the terminal's own "cursor normal", not only by leaving the alternate screen.
  EXPECT_NE(pty.Output().find("\x1b[?25h", sent), std::string::npos) << "cursor left hidden";
  EXPECT_NE(pty.Output().rfind("\x1b[?1l\x1b>"), std::string::npos) << "keypad transmit left on";
  EXPECT_NE(pty.Output().rfind(MouseOff), std::string::npos) << "mouse reporting left on";
  termios after{};
  ::tcgetattr(pty.Slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(TerminalSession, ContinueSetsEveryModeAgainAndRedrawsTheWholeScreen) {
  PtyTerminal pty(25, 80);
  termios shells{};
  ASSERT_EQ(::tcgetattr(pty.Slave(), &shells), 0);
  auto session = OpenOn(pty);
  ASSERT_TRUE(session);
  Screen screen;
  screen.Clear(0x1E);
  screen.At(40, 12) = Cell{U'#', 0x4F};
  screen.CursorVisible = false;
  session->Present(screen);
  pty.Pump();

  // Stopped by SIGSTOP, the shell had the terminal: its modes, keypad off, its main screen.
  ::tcsetattr(pty.Slave(), TCSANOW, &shells);
  const std::string_view shell = "\x1b[?1l\x1b>\x1b[?2004l\x1b[?1049l$ fg\r\n";
  ASSERT_EQ(::write(pty.Slave(), shell.data(), shell.size()), static_cast<ssize_t>(shell.size()));
  pty.Pump();
  ASSERT_FALSE(pty.AltScreen);
  const std::size_t sent = pty.Output().size();
  std::raise(SIGCONT);
  session->Present(screen);  // unchanged: only the continue makes it draw
  pty.Pump();

  EXPECT_TRUE(pty.AltScreen);
  EXPECT_FALSE(pty.CursorVisible);
  ExpectShows(pty, screen, 0, 0, ColourDepth::Sixteen);
  const std::string after = pty.Output().substr(sent);
  EXPECT_NE(after.find("\x1b[?1h\x1b="), std::string::npos) << "keypad transmit not set again";
  EXPECT_NE(after.find("\x1b[?2004h"), std::string::npos) << "bracketed paste not set again";
  EXPECT_NE(after.find(MouseOn), std::string::npos) << "mouse reporting not set again";
  termios now{};
  ::tcgetattr(pty.Slave(), &now);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST(TerminalSession, WithoutAnAlternateScreenTheScreenIsClearedOnTheWayOut) {
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    PtyTerminal pty(25, 80);
    auto session = OpenOn(pty, term);
    ASSERT_TRUE(session);
    Screen screen;
    screen.Clear(0x70);
    screen.At(5, 5).Ch = U'X';
    screen.CursorVisible = false;
    session->Present(screen);
    pty.Pump();
    ASSERT_EQ(pty.CellAt(4, 4).chars[0], U'X');
    const bool canHide = std::string_view(term) == "linux";  // vt100 has no way to hide it
    if (canHide) {
      ASSERT_FALSE(pty.CursorVisible);
    }
    session->Close();
    pty.Pump();
    EXPECT_TRUE(pty.CursorVisible) << "the cursor is left hidden";
    for (int row = 0; row < 25; ++row)
      EXPECT_EQ(pty.RowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_TRUE(pty.Output().ends_with("\x1b[H\x1b[J")) << "cursor not in the top left corner";
  }
}

TEST(TerminalSession, KeysTheTerminalSendsArriveAsKeyCodes) {
  PtyTerminal pty(25, 80);
  auto session = OpenOn(pty);
  ASSERT_TRUE(session);
  session->Present(Screen());
  pty.Pump();  // keypad transmit is on at the emulator now: cursor keys send ESC O x
  struct {
    VTermKey Key;
    VTermModifier Mod;
    KeyCode Code;
  } const cases[] = {
      {VTERM_KEY_UP, VTERM_MOD_NONE, KeyUp},
      {VTERM_KEY_DOWN, VTERM_MOD_NONE, KeyDown},
      {VTERM_KEY_LEFT, VTERM_MOD_NONE, KeyLeft},
      {VTERM_KEY_RIGHT, VTERM_MOD_NONE, KeyRight},
      {VTERM_KEY_HOME, VTERM_MOD_NONE, KeyHome},
      {VTERM_KEY_END, VTERM_MOD_NONE, KeyEnd},
      {VTERM_KEY_PAGEUP, VTERM_MOD_NONE, KeyPgUp},
      {VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE, KeyPgDn},
      {VTERM_KEY_INS, VTERM_MOD_NONE, KeyIns},
      {VTERM_KEY_DEL, VTERM_MOD_NONE, KeyDel},
      {Fn(1), VTERM_MOD_NONE, KeyF1},
      {Fn(10), VTERM_MOD_NONE, KeyF10},
      {VTERM_KEY_TAB, VTERM_MOD_SHIFT, KeyShiftTab},
      {VTERM_KEY_PAGEUP, VTERM_MOD_CTRL, KeyCtrlPgUp},
      {VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL, KeyCtrlPgDn},
      {Fn(5), VTERM_MOD_CTRL, KeyCtrlF5},
      {Fn(5), VTERM_MOD_ALT, KeyAltF5},
      {VTERM_KEY_ENTER, VTERM_MOD_NONE, KeyEnter},
      {VTERM_KEY_TAB, VTERM_MOD_NONE, KeyTab},
      {VTERM_KEY_BACKSPACE, VTERM_MOD_NONE, KeyBackspace},
  };
  for (const auto& c : cases) {
    pty.Press(c.Key, c.Mod);
    EXPECT_EQ(NextKey(*session), c.Code) << "vterm key " << c.Key << " mod " << c.Mod;
  }
  pty.PressChar(U'o', VTERM_MOD_ALT);
  EXPECT_EQ(NextKey(*session), KeyAlt('O'));
  pty.PressChar(U'c', VTERM_MOD_CTRL);
  EXPECT_EQ(NextKey(*session), KeyCtrlC);

  // Typed ahead and flushed: gone, also what the terminal had not handed over yet.
  pty.PressChar(U'x');
  pty.Press(VTERM_KEY_UP);
  session->FlushInput();
  pty.PressChar(U'y');
  EXPECT_EQ(NextKey(*session), 'y');

  // A paste under way when the keys are flushed stays a paste: its rest is no keys either.
  pty.SendRaw("\x1b[200~cat ");
  pollfd arrived{pty.Slave(), POLLIN, 0};
  ASSERT_EQ(::poll(&arrived, 1, 10000), 1);
  session->FlushInput();
  pty.SendRaw("notes\rcc\x1b[201~z");
  EXPECT_EQ(NextKey(*session), 'z');
}

TEST(TerminalSession, HostileNameNeitherSteersTheTerminalNorShiftsTheGrid) {
  PtyTerminal pty(25, 80);
  auto session = OpenOn(pty);
  ASSERT_TRUE(session);
  Screen screen;
  screen.Clear(0x1F);
  // A file name out to set the title, leave the alternate screen, clear, colour and reorder.
  const std::string hostile =
      "\x1b]0;owned\x07\x1b[?1049l\x1b[2J\x1b[31m\x9b"
      "1m\xc2\x9b"
      "7m\xe2\x80\xae"
      "evil\r\n\b\x7f\xe2\x81\xa6x\x07\xe9";
  Put(screen, 3, 2, DisplayName(hostile), 0x4E);
  // Wide characters, a combining mark and a lone head and tail, then a marker column.
  Put(screen, 3, 4,
      DisplayName("\xe6\x97\xa5\xe6\x9c\xac"
                  "e\xcc\x81"
                  "X"),
      0x2F);
  screen.At(20, 4) = Cell{U'\u65E5', 0x07};
  screen.At(22, 4) = Cell{WideTail, 0x07};
  screen.At(23, 4) = Cell{U'Y', 0x07};
  // Cells that never came through a name: the console is the last line of defence.
  Put(screen, 3, 6, U"\x1b\x9b\u202E\n\x7f\U0010FFFF", 0x70);
  screen.At(80, 25) = Cell{U'\u65E5', 0x07};  // wide, but no room for its tail
  session->Present(screen);
  pty.Pump();

  EXPECT_TRUE(pty.AltScreen);
  EXPECT_EQ(pty.Title, "");
  EXPECT_EQ(pty.Bells, 0);
  EXPECT_EQ(pty.Output().find("\x1b]"), std::string::npos);
  ExpectShows(pty, screen, 0, 0, ColourDepth::Sixteen);
  EXPECT_TRUE(pty.RowText(3).starts_with("  日本eX ")) << pty.RowText(3);
  EXPECT_EQ(pty.CellAt(3, 7).chars[0], U'X');
  EXPECT_EQ(pty.CellAt(3, 22).chars[0], U'Y');

  // Only what changed goes out again.
  const std::size_t sent = pty.Output().size();
  screen.At(40, 12).Ch = U'Q';
  session->Present(screen);
  pty.Pump();
  EXPECT_LT(pty.Output().size() - sent, 64u) << ::testing::PrintToString(pty.Output().substr(sent));
  EXPECT_EQ(pty.CellAt(11, 39).chars[0], U'Q');
}

TEST(TerminalSession, CentresInALargeTerminalAndWaitsOutASmallOne) {
  PtyTerminal pty(31, 100);
  auto session = OpenOn(pty);
  ASSERT_TRUE(session);
  Screen screen;
  screen.Clear(0x1E);
  screen.At(1, 1).Ch = U'A';
  screen.At(80, 25).Ch = U'Z';
  session->Present(screen);
  pty.Pump();
  ExpectShows(pty, screen, 3, 10, ColourDepth::Sixteen);
  EXPECT_EQ(pty.RowText(2), std::string(100, ' '));  // outside: blank in the terminal's colours
  // Clicks count in the screen's cells; one beside the screen is on nothing.
  pty.SendRaw("\x1b[<0;11;4M\x1b[<0;5;4M\x1b[<0;90;28Mz");
  EXPECT_EQ(NextKey(*session), KeyMouse);
  EXPECT_EQ(session->LastMouse(), (MouseEvent{MouseAction::Press, 1, 1, 1, false}));
  EXPECT_EQ(NextKey(*session), KeyNone);  // beside the screen: taken, and no key
  EXPECT_EQ(NextKey(*session), KeyMouse);
  EXPECT_EQ(session->LastMouse(), (MouseEvent{MouseAction::Press, 1, 80, 25, false}));
  EXPECT_EQ(NextKey(*session), 'z');

  pty.Resize(20, 60);
  std::raise(SIGWINCH);
  session->Present(screen);
  pty.Pump();
  EXPECT_EQ(pty.RowText(0).substr(0, std::string_view(TooSmallNotice).size()), TooSmallNotice);
  // The new size is told as a key, so the program can lay its screen out again.
  EXPECT_EQ(NextKey(*session), KeyResize);
  EXPECT_EQ((session->Size()), (TerminalSize{60, 20}));
  // Keys typed blind behind the notice do nothing; only the ways out come through.
  pty.SendRaw("C\rx\x1b[B\x03");
  EXPECT_EQ(NextKey(*session), KeyCtrlC);
  pty.SendRaw("\ty\x1b");
  EXPECT_EQ(NextKey(*session), KeyEsc);

  pty.Resize(25, 80);
  std::raise(SIGWINCH);
  screen.At(2, 1).Ch = U'B';  // changed while too small: kept and shown
  session->Present(screen);
  pty.Pump();
  ExpectShows(pty, screen, 0, 0, ColourDepth::Sixteen);
  EXPECT_EQ(NextKey(*session), KeyResize);
  pty.PressChar(U'C');  // once it fits, keys act again
  EXPECT_EQ(NextKey(*session), 'C');
}

TEST(TerminalSession, EightColourTerminalMakesPairsOnDemandAndBoldsBrightColours) {
  PtyTerminal pty(25, 80);
  auto session = OpenOn(pty, "xterm");  // 8 colours, 64 pairs
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->CanShowColour());
  Screen screen;
  for (int a = 0; a < 128; ++a)
    screen.At(a % 80 + 1, a / 80 + 1) = Cell{U'#', static_cast<std::uint8_t>(a)};
  session->Present(screen);
  pty.Pump();
  for (int a = 0; a < 128; ++a) {
    SCOPED_TRACE(::testing::Message() << "attribute " << a);
    const VTermScreenCell got = pty.CellAt(a / 80, a % 80);
    const CellStyle style = StyleOf(static_cast<std::uint8_t>(a), ColourDepth::Eight);
    EXPECT_EQ(got.attrs.bold != 0, style.Bold);
    if (style.Fg == 7 && style.Bg == 0) continue;  // may be the terminal's default colours
    EXPECT_EQ(Colour(got.fg, true), style.Fg);
    EXPECT_EQ(Colour(got.bg, false), style.Bg);
  }
}

TEST(TerminalSession, NoColourShowsAttributesAsAMonochromeAdapterDid) {
  PtyTerminal pty(25, 80);
  auto session = OpenWithNoColor(pty, "1");
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->CanShowColour());
  Screen screen;
  const std::uint8_t attrs[] = {0x07, 0x0F, 0x70, 0x01, 0x09, 0x1F, 0x78};
  for (int i = 0; i < 7; ++i) screen.At(i + 1, 1) = Cell{U'#', attrs[i]};
  session->Present(screen);
  pty.Pump();
  ExpectShows(pty, screen, 0, 0, ColourDepth::Monochrome);
  EXPECT_TRUE(pty.CellAt(0, 2).attrs.reverse);
  EXPECT_TRUE(pty.CellAt(0, 3).attrs.underline);
}

TEST(TerminalSession, NoColourSetButEmptyKeepsColour) {
  PtyTerminal pty(25, 80);
  auto session = OpenWithNoColor(pty, "");
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->CanShowColour());
  Screen screen;
  screen.At(1, 1) = Cell{U'#', 0x1E};
  session->Present(screen);
  pty.Pump();
  ExpectShows(pty, screen, 0, 0, ColourDepth::Sixteen);
}

TEST(TerminalSession, UnknownTerminalTypeIsRefusedWithItsNameMadeSafe) {
  PtyTerminal pty(25, 80);
  const auto unknown = TerminalSession::Open(pty.Slave(), pty.Slave(), "no-such-term\x1b[2J");
  EXPECT_FALSE(unknown);
  EXPECT_EQ(unknown.Error, "the terminal type \"no-such-term?[2J\" is not known");
  const auto none = TerminalSession::Open(pty.Slave(), pty.Slave(), "");
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.Error.empty());
}

}  // namespace
}  // namespace vornis
