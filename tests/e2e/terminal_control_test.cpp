// What reaches the program from the terminal besides keys, and what happens to the terminal
// around the program: replies, pastes, bursts of keys, stops and continues, the way out on a
// terminal without an alternate screen.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

using E2eTerminal = Scenario;

// The program's terminal, opened from outside as the shell holds it.
class ItsTerminal {
 public:
  explicit ItsTerminal(pid_t pid)
      : fd_(::open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_RDWR | O_NOCTTY)) {}
  ~ItsTerminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  // What a shell writes while it has the terminal.
  void Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // The shell's own modes: canonical input with echo.
  void Cook() const {
    termios t{};
    ::tcgetattr(fd_, &t);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL;
    ::tcsetattr(fd_, TCSANOW, &t);
  }

 private:
  int fd_;
};

bool Raw(const PtySession& s) {
  const auto modes = s.Termios();
  return modes && (modes->c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// Waits (with a deadline) until the process is stopped.
bool Stopped(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + DefaultDeadline;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T')
      return true;
    std::this_thread::yield();
  }
  return false;
}

TEST_F(E2eTerminal, RepliesAndPastesAreNotKeys) {
  Start();
  const std::string before = Snapshot(s->Screen(), 2, 25);
  // A colour query's answer, a status report, and pasted text: each holds C (convert) or Enter
  // (information window); Right after them shows they are all behind.
  s->SendRaw("\x1b]10;rgb:cccc/cccc/cccc\x1b\\\x1b]11;rgb:0000/0000/0000\x07");
  s->SendRaw("\x1bP1$r0;1m\x1b\\\x1b_Convert\x1b\\");
  s->SendRaw("\x1b[200~cat notes\r\x1b[201~");
  s->Press(Key::Right);
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return Highlighted(t, Labels) == "CONTRA3.MGD";
  })) << Explain(*s, "the highlight on the second entry");
  Settle(*s);
  EXPECT_TRUE(MainScreenShown(s->Screen())) << s->Dump();
  // Nothing else moved: back with Left, the screen is as it was.
  s->Press(Key::Left);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return Snapshot(t, 2, 25) == before; }))
      << Explain(*s, "the start screen again");
}

TEST_F(E2eTerminal, BurstOfKeysLeavesTheScreenTheKeysOneByOneLeave) {
  const Key keys[] = {Key::Right, Key::Right, Key::Right, Key::Left, Key::End,
                      Key::Left,  Key::Home,  Key::Right, Key::Right};
  const char* const after[] = {"CONTRA3.MGD", "MORE/", "README.TXT",  "MORE/", "STARFOX.SMC",
                               "README.TXT",  "../",   "CONTRA3.MGD", "MORE/"};
  Start();
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    s->Press(keys[i]);
    ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
      return Highlighted(t, Labels) == after[i];
    })) << Explain(*s, std::string("one by one, key ") + std::to_string(i));
  }
  Settle(*s);
  const std::string oneByOne = Snapshot(s->Screen(), 2, 25);
  s->Kill();

  Start();
  std::string burst;
  {
    TerminalScreen encoder(80, 25);  // what the keys send once the keypad is on
    encoder.Feed("\x1b[?1h");
    encoder.SetReplySink([&](std::string_view bytes) { burst += bytes; });
    for (Key k : keys) encoder.Press(k);
  }
  s->SendRaw(burst);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return Snapshot(t, 2, 25) == oneByOne; }))
      << Explain(*s, "the screen the keys one by one left");
}

TEST_F(E2eTerminal, ContinuedAfterAStopItSetsItsModesAgainAndRedraws) {
  Start();
  Settle(*s);
  const std::string before = Snapshot(s->Screen(), 2, 25);
  ASSERT_EQ(::kill(s->Pid(), SIGSTOP), 0);
  ASSERT_TRUE(Stopped(s->Pid()));
  {
    // The shell takes the terminal: its modes, its keypad mode, the main screen, its prompt.
    ItsTerminal shell(s->Pid());
    ASSERT_TRUE(shell.Open());
    shell.Cook();
    shell.Write("\x1b[?1l\x1b>\x1b[?1049l\r\n[1]+  Stopped   vornis\r\n$ fg\r\n");
  }
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) { return !t.AltScreen(); }));
  ASSERT_FALSE(Raw(*s));
  ASSERT_EQ(::kill(s->Pid(), SIGCONT), 0);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return t.AltScreen() && Snapshot(t, 2, 25) == before;
  })) << Explain(*s, "the whole screen again");
  EXPECT_TRUE(Raw(*s));
  // Keys act again, read in the program's modes.
  s->Press(Key::Right);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return Highlighted(t, Labels) == "CONTRA3.MGD";
  })) << Explain(*s, "Right after the continue");
}

TEST_F(E2eTerminal, CtrlZGivesTheTerminalBackAndTakesItAgain) {
  Start();
  Settle(*s);
  const std::string before = Snapshot(s->Screen(), 2, 25);
  {
    ItsTerminal other(s->Pid());
    ASSERT_TRUE(other.Open());
    other.Write("\x1b[2J");  // the screen spoilt behind the program's back
  }
  const std::uint64_t sent = s->BytesRead();
  s->Ctrl('z');
  // The test's child is an orphaned process group, where the kernel drops the stop: the
  // program goes on at once, as after a continue. Ctrl+Z is no key for it.
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return s->BytesRead() > sent && Snapshot(t, 2, 25) == before;
  })) << Explain(*s, "the whole screen again after Ctrl+Z");
  EXPECT_TRUE(s->Screen().AltScreen());
  EXPECT_TRUE(Raw(*s));
  EXPECT_TRUE(s->Running());
}

TEST_F(E2eTerminal, WithoutAnAlternateScreenEscLeavesItClearedCursorTopLeft) {
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    SessionOptions o = VornisIn(dir);
    o.Term = term;
    Start(o);
    s->Press(Key::Escape);
    const auto status = s->WaitExit();
    ASSERT_TRUE(status) << Explain(*s, "the program's end");
    EXPECT_TRUE(status->Exited && status->Code == 0);
    const TerminalScreen& t = s->Screen();
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(t.RowText(row).find_first_not_of(' '), std::string::npos) << t.Dump();
    EXPECT_EQ(t.CursorCol(), 1);
    EXPECT_EQ(t.CursorRow(), 1);
    EXPECT_FALSE(Raw(*s));
  }
}

}  // namespace
}  // namespace vornis::e2e
