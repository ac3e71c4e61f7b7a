// The real program in a pseudo-terminal: names that could steer the terminal leave the
// emulator as it was, and a signal or a hang-up in the middle of a copy ends the program with
// the terminal given back (where there still is one) and no temporary file left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_screen.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::robust {
namespace {

using namespace std::chrono_literals;
using e2e::Key;
using e2e::PtySession;
using e2e::TerminalScreen;

e2e::SessionOptions In(const test::TempDir& dir) {
  e2e::SessionOptions o;
  o.Program = VORNIS_PROGRAM;
  o.WorkDir = dir.Path();
  return o;
}

bool MainScreen(const TerminalScreen& t) {
  return t.Text(12, 24, 55) == "S)ort Files / ENTER = View Info / C)onvert / ESC = Quit";
}

bool HasTempFile(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(".vornis-") && n.ends_with(".tmp")) return true;
  }
  return false;
}

// Whether the program is writing the copy: it holds the temporary file open, which has no
// name while it is written where the file system allows that ("#123 (deleted)" in /proc).
bool WritingTheCopy(pid_t pid, const std::string& dir) {
  std::error_code ec;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (ec || !target.starts_with(dir + "/")) continue;
    const std::string name = target.substr(dir.size() + 1);
    if (name.starts_with(".vornis-") || name.starts_with("#")) return true;
  }
  return false;
}

bool TerminalGivenBack(const PtySession& s) {
  const auto modes = s.Termios();
  return modes && (modes->c_lflag & (ECHO | ICANON)) == (ECHO | ICANON) &&
         !s.Screen().AltScreen() && s.Screen().CursorVisible() && s.Screen().MouseMode() == 0;
}

// Waits for the marquee's next step: the program writes row 1 after whatever it drew before,
// so the screen read afterwards is whole, not cut where the terminal's buffer happened to end.
bool Settle(PtySession& s) {
  const std::string row1 = s.Screen().RowText(1);
  return s.WaitFor([&](const TerminalScreen& t) { return t.RowText(1) != row1; });
}

// A headered image big enough that its copy is still running when the test acts, kept sparse
// so that making it costs nothing.
mkimage::ImageRecipe BigImage() {
  mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(2048, true);
  recipe.Sparse = true;
  return recipe;
}

TEST(PtyNames, NamesThatCouldSteerTheTerminalLeaveItAsItWas) {
  test::TempDir dir;
  const std::vector<std::string> names = {
      "\x1b]2;owned\x07.SMC",
      "\x1b[?1049l.SMC",
      "\x1b"
      "c.SMC",
      "\x1b[?1000h.SMC",
      "\x1b[?5h\x07.SMC",
      "\xc2\x9b?25l.SMC",
      "\x9b"
      "2J.SMC",
      "x\xe2\x80\xae"
      "CMS.y",
  };
  for (const std::string& n : names) ASSERT_TRUE(dir.AddImage(n, mkimage::ImageOfMbit(1, true)));
  PtySession s(In(dir));
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitFor(MainScreen)) << e2e::Explain(s, "the main screen");
  ASSERT_TRUE(Settle(s));
  // Every name once under the highlight (the message line) and in the information window.
  auto infoShown = [](const TerminalScreen& t) {
    return t.RowText(20).find("Press any key to continue") != std::string::npos;
  };
  for (std::size_t i = 0; i <= names.size(); ++i) {
    const std::string message = s.Screen().RowText(22);
    if (message.find("<DIR>") == std::string::npos) {
      s.Press(Key::Enter);
      ASSERT_TRUE(s.WaitFor(infoShown)) << e2e::Explain(s, "the information window");
      s.Type("x");
      ASSERT_TRUE(s.WaitFor([&](const TerminalScreen& t) { return !infoShown(t); }));
      ASSERT_TRUE(Settle(s));
    }
    if (i == names.size()) break;
    s.Press(Key::Right);
    ASSERT_TRUE(s.WaitFor([&](const TerminalScreen& t) { return t.RowText(22) != message; }))
        << e2e::Explain(s, "the next entry");
    ASSERT_TRUE(Settle(s));
  }
  ASSERT_TRUE(s.WaitFor(MainScreen));
  const TerminalScreen& t = s.Screen();
  EXPECT_EQ(t.Title(), "");
  EXPECT_TRUE(t.AltScreen());
  EXPECT_EQ(t.MouseMode(), TerminalScreen::MouseDrags);  // the program's own reporting
  EXPECT_FALSE(t.ReverseVideo());
  EXPECT_EQ(t.Bells(), 0);
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_NE(t.Text(1, 3, 80).find("\xe2\x86\x90]2;o\xe2\x80\xa6"
                                  "ed\xe2\x80\xa2.SMC"),
            std::string::npos)
      << s.Dump();

  s.Press(Key::Escape);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << e2e::Explain(s, "the end");
  EXPECT_TRUE(status->Exited && status->Code == 0);
  EXPECT_TRUE(TerminalGivenBack(s)) << s.Dump();
}

// Starts the conversion of BIG.SMC to BIG.MGD and waits until its copy is being written.
void StartBigCopy(PtySession& s, const test::TempDir& dir) {
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitFor(MainScreen)) << e2e::Explain(s, "the main screen");
  s.Press(Key::Right);
  s.Type("C");
  ASSERT_TRUE(s.WaitFor([](const TerminalScreen& t) {
    return t.RowText(5).find(" Convert: BIG.SMC") != std::string::npos;
  })) << e2e::Explain(s, "the dialog");
  s.Alt('o');
  ASSERT_TRUE(s.WaitFor([&](const TerminalScreen&) { return WritingTheCopy(s.Pid(), dir.Path()); }))
      << e2e::Explain(s, "the copy");
}

TEST(PtySignals, ASignalDuringACopyRestoresTheTerminalAndLeavesNoTemporaryFile) {
  struct Case {
    int sig;
    int code;
  };
  for (const Case c :
       {Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP}, Case{SIGINT, 255}}) {
    SCOPED_TRACE(c.sig);
    test::TempDir dir;
    ASSERT_TRUE(dir.AddImage("BIG.SMC", BigImage()));
    PtySession s(In(dir));
    StartBigCopy(s, dir);
    ASSERT_EQ(::kill(s.Pid(), c.sig), 0);
    const auto status = s.WaitExit();
    ASSERT_TRUE(status) << e2e::Explain(s, "the end");
    EXPECT_TRUE(status->Exited);
    EXPECT_EQ(status->Code, c.code);
    EXPECT_TRUE(TerminalGivenBack(s)) << s.Dump();
    EXPECT_FALSE(HasTempFile(dir.Path()));
    EXPECT_FALSE(dir.Exists("BIG.MGD"));
    EXPECT_TRUE(dir.Exists("BIG.SMC"));
  }
}

// The terminal goes away: the program in a pseudo-terminal whose master the test closes.
class HungUp {
 public:
  explicit HungUp(const std::string& dir) : screen_(80, 25) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      if (::chdir(dir.c_str()) == 0) ::execl(VORNIS_PROGRAM, VORNIS_PROGRAM, nullptr);
      ::_exit(127);
    }
    if (pid_ > 0) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~HungUp() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  bool Started() const { return pid_ > 0 && pidfd_ >= 0; }
  pid_t Pid() const { return pid_; }
  void Send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

  // Reads the program's output until pred holds or the deadline passes.
  template <typename Pred>
  bool WaitFor(Pred pred, std::chrono::milliseconds deadline = e2e::DefaultDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      if (pred(screen_)) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return pred(screen_);
      screen_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }

  // Closes the terminal and waits for the program to end: its wait status, or -1 on timeout.
  int HangUpAndWait(std::chrono::milliseconds deadline = e2e::DefaultDeadline) {
    ::close(master_);
    master_ = -1;
    pollfd p{pidfd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(deadline.count())) <= 0) return -1;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return status;
  }

 private:
  TerminalScreen screen_;
  pid_t pid_ = -1;
  int master_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
};

TEST(PtyHangUp, ClosingTheTerminalEndsTheProgramIdleOrCopying) {
  for (const bool copying : {false, true}) {
    SCOPED_TRACE(copying ? "copying" : "idle");
    test::TempDir dir;
    ASSERT_TRUE(dir.AddImage("BIG.SMC", BigImage()));
    HungUp h(dir.Path());
    ASSERT_TRUE(h.Started());
    ASSERT_TRUE(h.WaitFor(MainScreen));
    if (copying) {
      h.Send("\x1b[CC");  // Right, C
      ASSERT_TRUE(h.WaitFor([](const TerminalScreen& t) {
        return t.RowText(5).find(" Convert: BIG.SMC") != std::string::npos;
      }));
      h.Send("\x1bo");
      ASSERT_TRUE(
          h.WaitFor([&](const TerminalScreen&) { return WritingTheCopy(h.Pid(), dir.Path()); }));
    }
    const int status = h.HangUpAndWait();
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP) << status;
    EXPECT_FALSE(HasTempFile(dir.Path()));
    EXPECT_FALSE(dir.Exists("BIG.MGD"));
  }
}

}  // namespace
}  // namespace vornis::robust
