#include "common/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

namespace vornis {
namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

void Ignore(int) {}

// A pipe read in small pieces takes a large write in many partial writes, and a signal handled
// without SA_RESTART (as the window-size signal is) interrupts the writes that have to wait:
// every byte still arrives once, in order.
TEST(PosixIo, WriteAllGoesOnThroughInterruptsAndPartialWrites) {
  struct sigaction action {};
  action.sa_handler = &Ignore;  // left installed: a signal still on its way must find it
  ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  std::vector<std::uint8_t> data(4 << 20);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);

  const pthread_t writer = ::pthread_self();
  std::vector<std::uint8_t> got;
  std::thread reader([&] {
    std::uint8_t piece[3000];
    for (;;) {
      ::pthread_kill(writer, SIGUSR1);
      const ssize_t n = ::read(p[0], piece, sizeof piece);
      if (n <= 0) break;
      got.insert(got.end(), piece, piece + n);
    }
  });
  const int err = WriteAll(p[1], data.data(), data.size());
  ::close(p[1]);
  reader.join();
  ::close(p[0]);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(got == data) << got.size() << " of " << data.size() << " bytes";
}

TEST(PosixIo, WriteAllTellsTheErrorOfTheWriteThatFailed) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  ::signal(SIGPIPE, SIG_IGN);
  const char text[] = "lost";
  EXPECT_EQ(WriteAll(p[1], text, sizeof text), EPIPE);
  EXPECT_EQ(WriteAllAt(p[1], text, sizeof text, 0), ESPIPE);
  ::close(p[1]);
}

TEST(PosixIo, UniqueFdClosesWhatItHoldsExactlyOnce) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  {
    UniqueFd a(p[0]);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), p[0]);
    UniqueFd c(p[1]);
    c = std::move(b);  // the pipe's write end goes, its read end moves on
    EXPECT_FALSE(IsOpen(p[1]));
    EXPECT_TRUE(IsOpen(p[0]));
    const int kept = UniqueFd(c.Release()).Release();
    EXPECT_EQ(kept, p[0]);
    c.Reset(kept);
  }
  EXPECT_FALSE(IsOpen(p[0]));
  UniqueFd none(1 << 20);
  EXPECT_EQ(none.Close(), EBADF);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Close(), 0);
}

TEST(PosixIo, ScopeGuardRunsOnEveryWayOutUnlessDismissed) {
  int runs = 0;
  {
    ScopeGuard guard([&] { ++runs; });
  }
  try {
    ScopeGuard guard([&] { ++runs; });
    throw 1;
  } catch (int) {
  }
  {
    ScopeGuard guard([&] { ++runs; });
    guard.Dismiss();
  }
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace vornis
