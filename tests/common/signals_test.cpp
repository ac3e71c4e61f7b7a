// Each ending signal in a child process: the terminal restore runs, the temporary file goes,
// and the process ends as it should.
#include "common/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "common/program_exit.h"
#include "tests/support/file_bytes.h"

namespace vornis {
namespace {

void SayRestored() {
  static const char text[] = "terminal restored\n";
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
}

std::string TempPath(const char* name) {
  return (std::filesystem::path(::testing::TempDir()) / name).string();
}

std::string ReadFile(const std::string& path) {
  const test::Bytes bytes = test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The death tests re-run the test in a new process, so the paths they share must be fixed ones;
// the parent removes them when it is done.
void RemoveBoth(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::filesystem::remove(path + ".out", ignored);
}

// In the child: standard output goes to path + ".out", so the parent can read what was said.
[[noreturn]] void RaiseWithTempFile(int sig, const std::string& path) {
  const int out = ::open((path + ".out").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ::dup2(out, STDOUT_FILENO);
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ::close(fd);
  RegisterTempFile(path);
  InstallSignalHandlers(&SayRestored);
  std::raise(sig);
  std::_Exit(99);  // not reached unless the signal was ignored
}

TEST(SignalsDeathTest, EndingSignalsRestoreRemoveTheTempFileAndExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct {
    int Sig;
    int Code;
    const char* Said;
  } const cases[] = {{SIGINT, 255, "^C\n"},
                     {SIGTERM, 128 + SIGTERM, ""},
                     {SIGHUP, 128 + SIGHUP, ""},
                     {SIGQUIT, 128 + SIGQUIT, ""}};
  for (const auto& c : cases) {
    const std::string path = TempPath("vornis-signal.tmp");
    EXPECT_EXIT(RaiseWithTempFile(c.Sig, path), ::testing::ExitedWithCode(c.Code),
                "terminal restored")
        << "signal " << c.Sig;
    EXPECT_FALSE(std::filesystem::exists(path)) << "signal " << c.Sig;
    EXPECT_EQ(ReadFile(path + ".out"), c.Said) << "signal " << c.Sig;
    RemoveBoth(path);
  }
}

TEST(SignalsDeathTest, CrashSignalsRestoreAndStillCrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) {
    const std::string path = TempPath("vornis-crash.tmp");
    EXPECT_EXIT(RaiseWithTempFile(sig, path), ::testing::KilledBySignal(sig), "terminal restored")
        << "signal " << sig;
    EXPECT_FALSE(std::filesystem::exists(path)) << "signal " << sig;
    RemoveBoth(path);
  }
}

TEST(SignalsDeathTest, PipeAndFileSizeSignalsAreIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGPIPE, SIGXFSZ})
    EXPECT_EXIT(RaiseWithTempFile(sig, TempPath("vornis-ignored.tmp")),
                ::testing::ExitedWithCode(99), "")
        << "signal " << sig;
  RemoveBoth(TempPath("vornis-ignored.tmp"));
}

TEST(Signals, ResizeIsNotedOnce) {
  InstallSignalHandlers(nullptr);
  TakeResizeNotice();
  std::raise(SIGWINCH);
  std::raise(SIGWINCH);
  EXPECT_TRUE(TakeResizeNotice());
  EXPECT_FALSE(TakeResizeNotice());
}

}  // namespace
}  // namespace vornis
