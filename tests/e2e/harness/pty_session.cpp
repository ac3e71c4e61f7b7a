#include "tests/e2e/harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tests/support/unprivileged_user.h"

extern char** environ;

namespace vornis::e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> ChildEnvironment(const SessionOptions& o) {
  auto replaced = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "TERM" || name == "LINES" || name == "COLUMNS" || name == "NO_COLOR" ||
        name == "ESCDELAY" || name == "LC_ALL")
      return true;
    for (const auto& [k, v] : o.Env)
      if (name == k) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (!replaced(*e)) env.emplace_back(*e);
  env.push_back("TERM=" + o.Term);
  bool localeSet = false;
  for (const auto& [k, v] : o.Env) {
    env.push_back(k + "=" + v);
    localeSet = localeSet || k == "LC_ALL";
  }
  if (!localeSet) env.push_back("LC_ALL=C.UTF-8");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Between fork and exec: async-signal-safe calls only. Reports a failure's errno on errPipe.
[[noreturn]] void RunChild(int slave, int errPipe, const char* dir, const SessionOptions& o,
                           char* const* argv, char* const* envp) {
  auto fail = [errPipe]() {
    const int e = errno;
    (void)!write(errPipe, &e, sizeof e);
    _exit(127);
  };
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) fail();
  for (int fd = 0; fd < 3; ++fd)
    if (dup2(slave, fd) < 0) fail();
  // The test runner may ignore or block signals; the program must start as from a shell.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (chdir(dir) < 0) fail();
  if (o.RunAs && !test::BecomeUser(*o.RunAs)) fail();
  // Nothing of the test process but the terminal reaches the program.
  syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
  execve(argv[0], argv, envp);
  fail();
  _exit(127);
}

}  // namespace

PtySession::PtySession(const SessionOptions& o) : screen_(o.Cols, o.Rows) {
  screen_.SetReplySink([this](std::string_view bytes) { WriteAll(bytes); });
  std::vector<std::string> args{o.Program};
  args.insert(args.end(), o.Args.begin(), o.Args.end());
  std::vector<std::string> env = ChildEnvironment(o);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);

  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(o.Cols);
  ws.ws_row = static_cast<unsigned short>(o.Rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) < 0) {
    error_ = std::string("openpty: ") + std::strerror(errno);
    return;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) < 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    close(errPipe[0]);
    close(errPipe[1]);
    return;
  }
  if (pid == 0) RunChild(slave_, errPipe[1], o.WorkDir.c_str(), o, argv.data(), envp.data());
  close(errPipe[1]);
  pid_ = pid;
  int childErrno = 0;
  ssize_t n;
  do n = read(errPipe[0], &childErrno, sizeof childErrno);
  while (n < 0 && errno == EINTR);
  close(errPipe[0]);
  if (n == static_cast<ssize_t>(sizeof childErrno)) {
    error_ = "cannot start " + o.Program + " in " + o.WorkDir + ": " + std::strerror(childErrno);
    Kill();
    pid_ = -1;
    return;
  }
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

PtySession::~PtySession() {
  Kill();
  if (pidfd_ >= 0) close(pidfd_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtySession::Press(Key key, unsigned mods) {
  screen_.Press(key, mods);
}

void PtySession::PressRepeated(Key key, int count, unsigned mods) {
  // The emulator encodes the key in its current modes; its bytes are caught, then sent at once.
  std::string one;
  screen_.SetReplySink([&one](std::string_view bytes) { one.append(bytes); });
  screen_.Press(key, mods);
  screen_.SetReplySink([this](std::string_view bytes) { WriteAll(bytes); });
  std::string all;
  for (int i = 0; i < count; ++i) all += one;
  WriteAll(all);
}

void PtySession::Type(std::string_view utf8, unsigned mods) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    screen_.Type(c, mods);
    i += len;
  }
}

void PtySession::SendRaw(std::string_view bytes) {
  WriteAll(bytes);
}

void PtySession::WriteAll(std::string_view bytes) {
  const auto end = Clock::now() + DefaultDeadline;
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;
    if (Clock::now() >= end) return;
    // The program is not reading its input: keep reading its output so it can get on.
    pollfd p[] = {{master_, POLLIN | POLLOUT, 0}};
    poll(p, 1, 100);
    Drain();
  }
}

bool PtySession::Drain() {
  bool any = false;
  char buf[65536];
  while (master_ >= 0) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      any = true;
      bytesRead_ += static_cast<std::uint64_t>(n);
      screen_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all read; EIO: no writer left
  }
  return any;
}

void PtySession::WaitReadable(std::chrono::milliseconds timeout) {
  pollfd p[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
  // Without a pidfd (old kernels) the child's end is noticed on the next round.
  const auto limit = pidfd_ >= 0 ? timeout : std::min(timeout, std::chrono::milliseconds(20));
  const int ms = static_cast<int>(std::max<std::int64_t>(1, limit.count()));
  poll(p, pidfd_ >= 0 ? 2 : 1, ms);
}

bool PtySession::Reap(bool block) {
  if (status_) return true;
  if (pid_ <= 0) return false;
  siginfo_t info{};
  int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, flags) < 0 || info.si_pid == 0) return false;
  // While the ended child is not reaped its number cannot be reused, so the signal reaches
  // only what it left behind in its own process group.
  kill(-pid_, SIGKILL);
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  ExitStatus s;
  s.Exited = WIFEXITED(raw);
  s.Code = s.Exited ? WEXITSTATUS(raw) : 0;
  s.Signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  status_ = s;
  return true;
}

bool PtySession::Running() {
  return pid_ > 0 && !Reap(false);
}

bool PtySession::WaitFor(const std::function<bool(const TerminalScreen&)>& pred,
                         std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    Drain();
    if (pred(screen_)) return true;
    if (!Running()) {
      Drain();
      return pred(screen_);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    WaitReadable(left);
  }
}

std::optional<ExitStatus> PtySession::WaitExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    Drain();
    if (!Running()) {
      Drain();
      return status_;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    WaitReadable(left);
  }
}

void PtySession::Resize(int cols, int rows) {
  Drain();  // what the program drew for the old size is read at the old size
  screen_.Resize(cols, rows);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

std::optional<termios> PtySession::Termios() const {
  termios t{};
  if (slave_ < 0 || tcgetattr(slave_, &t) < 0) return std::nullopt;
  return t;
}

void PtySession::Kill() {
  if (pid_ <= 0 || status_) return;
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  Reap(true);
}

std::string Explain(const PtySession& session, std::string_view what) {
  return "waited in vain for: " + std::string(what) + "\n" + session.Dump();
}

}  // namespace vornis::e2e
