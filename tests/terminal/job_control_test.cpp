// Ctrl+Z under a parent with job control, as a shell runs the program: the kernel really stops
// it, and by the time it is stopped the terminal has been given back.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "pty_terminal.h"
#include "terminal/terminal_session.h"
#include "tests/support/child_process.h"

namespace vornis {
namespace {

using test::PtyTerminal;

char ReadByte(int fd) {
  char c = 0;
  return ::read(fd, &c, 1) == 1 ? c : '?';
}

TEST(JobControl, CtrlZGivesTheTerminalBackBeforeTheStop) {
  PtyTerminal pty(25, 80);
  int report[2], go[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t leader = ::fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // A session of its own on the pseudo-terminal, led by this process as by a shell: the
    // program's process group has a parent in the session outside it, so it is not orphaned
    // and the kernel carries out its stop.
    if (::setsid() < 0 || ::ioctl(pty.Slave(), TIOCSCTTY, 0) != 0) ::_exit(test::ChildCannotRun);
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t program = ::fork();
    if (program == 0) {
      ::setpgid(0, 0);
      ::tcsetpgrp(pty.Slave(), ::getpid());
      auto opened = TerminalSession::Open(pty.Slave(), pty.Slave(), "xterm-256color");
      auto session = std::move(opened.Made);
      if (!session) ::_exit(3);
      [[maybe_unused]] const ssize_t n = ::write(report[1], "o", 1);
      while (!session->WaitForKey(-1)) {
      }
      session->TakeKey();  // Ctrl+Z: returns once the process is continued
      ::_exit(0);
    }
    ::setpgid(program, program);
    ::tcsetpgrp(pty.Slave(), program);
    int status = 0;
    const char what =
        ::waitpid(program, &status, WUNTRACED) == program && WIFSTOPPED(status) ? 's' : 'x';
    [[maybe_unused]] const ssize_t n = ::write(report[1], &what, 1);
    ReadByte(go[0]);
    ::kill(program, SIGCONT);
    ::waitpid(program, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
  }
  ::close(report[1]);
  ::close(go[0]);

  ASSERT_EQ(ReadByte(report[0]), 'o');
  pty.Pump();
  ASSERT_TRUE(pty.AltScreen);
  const std::size_t before = pty.Output().size();
  pty.SendRaw("\x1a");
  const char stopped = ReadByte(report[0]);
  pty.Pump();
  const std::string atStop = pty.Output().substr(before);
  [[maybe_unused]] const ssize_t n = ::write(go[1], "g", 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(leader, &status, 0);
  ::close(report[0]);
  if (WIFEXITED(status) && WEXITSTATUS(status) == test::ChildCannotRun)
    GTEST_SKIP() << "cannot make a session on the pseudo-terminal here";

  EXPECT_EQ(stopped, 's') << "the program was not stopped";
  EXPECT_FALSE(pty.AltScreen) << testing::PrintToString(atStop);
  EXPECT_NE(atStop.find("\x1b[?1049l"), std::string::npos) << testing::PrintToString(atStop);
  EXPECT_NE(atStop.find("\x1b[?1006l\x1b[?1002l\x1b[?1000l"), std::string::npos)
      << "mouse reporting left on while stopped: " << testing::PrintToString(atStop);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace vornis
