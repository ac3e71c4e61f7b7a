// Faults in the middle of a conversion, through the whole program: C on A.SMC, OK converts it
// to A.MGD, where an older A.MGD already lies. Each fault is made real (a file size limit, a
// full file system, permissions, a signal) at a progress mark of the copy. Whatever happens,
// the source and the old A.MGD stay as they were, or A.MGD is the whole new copy, and no
// temporary file is left where it can be removed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/key_code.h"
#include "common/signals.h"
#include "tests/robustness/robust_support.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/toolkit.h"

namespace vornis::robust {
namespace {

using test::Bytes;
using test::ReadBytes;

void SaysRestored() {
  static const char text[] = "[restored]";
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text, sizeof text - 1);
}

// The keys from start-up to a confirmed conversion of A.SMC (after "..", A.MGD), the old
// A.MGD replaced at the question.
const std::vector<int> ConvertKeys = {KeyRight, KeyRight, 'C', KeyAlt('O'), 'r'};

// Runs the conversion in a child. prepare runs first (limits, user); atMark at the given
// progress mark of the copy, handed the console so it can type keys.
test::ChildResult Convert(const std::function<bool()>& prepare, int mark,
                          const std::function<void(HookedConsole&)>& atMark) {
  return test::RunInChild([&] {
    InstallSignalHandlers(&SaysRestored);
    if (prepare && !prepare()) ::_exit(ChildCannotRun);
    HookedToolkit tk;
    for (int k : ConvertKeys) tk.Console.Push(k);
    int marks = 0;
    tk.Console.OnPresent = [&](const Screen& s) {
      if (s.Text(20, 31, 12) == "Processing: " && ++marks == mark && atMark) atMark(tk.Console);
    };
    test::EndAsTheProgram(RunProgramOn(tk.Console));
  });
}

// Runs the program in a child as prepare leaves it, up to the conversion dialog of A.SMC; then
// meddle runs and OK is pressed. The child prints "box" when an error box is on the screen it
// ends with, and nothing when the program ended before.
test::ChildResult ConvertAfter(const std::function<bool()>& prepare,
                               const std::function<void()>& meddle) {
  return test::RunInChild([&] {
    InstallSignalHandlers(&SaysRestored);
    if (prepare && !prepare()) ::_exit(ChildCannotRun);
    HookedToolkit tk;
    tk.Console.Push({KeyRight, KeyRight, 'C'});
    bool confirmed = false;
    tk.Console.OnWait = [&] {
      if (confirmed || tk.Console.Pending() != 0) return;
      if (Toolkit::TheScreen().Dump().find("Convert From:") == std::string::npos) return;
      confirmed = true;
      if (meddle) meddle();
      tk.Console.Push({KeyAlt('O'), 'r'});
    };
    const ProgramRun run = RunProgramOn(tk.Console);
    test::EndAsTheProgram(run);
    if (run.screen.Dump().find(" Convert Error: ") != std::string::npos) std::printf("box");
  });
}

class ConversionFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_TRUE(mkimage::WriteImage("A.SMC", mkimage::ImageOfMbit(1, true)));
    ASSERT_TRUE(mkimage::WriteFile("A.MGD", oldTarget));
    source = ReadBytes("A.SMC");
  }
  // Nothing under a real name changed.
  void ExpectUntouched() {
    EXPECT_EQ(ReadBytes("A.SMC"), source);
    EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
  }
  test::TempDir dir;
  Bytes source;
  const Bytes oldTarget = Bytes(30000, 0xAB);
};

TEST_F(ConversionFaults, SignalsEndTheProgramRestoredWithNoTemporaryFile) {
  struct Case {
    int sig;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {SIGTERM, 128 + SIGTERM, "[restored]"},
      {SIGHUP, 128 + SIGHUP, "[restored]"},
      {SIGQUIT, 128 + SIGQUIT, "[restored]"},
      {SIGINT, 255, "[restored]^C\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    const test::ChildResult r =
        Convert(nullptr, 3, [&](HookedConsole&) { ::kill(::getpid(), c.sig); });
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.stdoutText, c.text);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    ExpectUntouched();
  }
}

TEST_F(ConversionFaults, AFileSizeLimitIsError101AndLeavesNothing) {
  const test::ChildResult r = Convert(
      [] {
        const rlimit limit{64 * 1024, 64 * 1024};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      0, nullptr);
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_EQ(r.stdoutText, "Runtime error 101 at 0003:0008.\n");
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
  ExpectUntouched();
}

// A file system with room for the source but not for its copy. It exists only in the child's
// own mount namespace, so the child reports what was left in it as it ends.
TEST_F(ConversionFaults, AFullFileSystemIsError101AndLeavesNothing) {
  const std::string path = dir.Path().string();
  const test::ChildResult r = Convert(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=192k") != 0 ||
            ::chdir(path.c_str()) != 0)
          return false;
        if (!mkimage::WriteImage("A.SMC", mkimage::ImageOfMbit(1, true)) ||
            !mkimage::WriteFile("A.MGD", Bytes(30000, 0xAB)))
          return false;
        std::atexit([] {
          std::printf("left:");
          for (const std::string& n : Entries()) std::printf(" %s", n.c_str());
          std::printf(" A.MGD %s\n", ReadBytes("A.MGD") == Bytes(30000, 0xAB) ? "old" : "changed");
        });
        return true;
      },
      0, nullptr);
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot mount a small file system here";
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_EQ(r.stdoutText, "Runtime error 101 at 0003:0008.\nleft: A.MGD A.SMC A.MGD old\n");
}

// The directory loses its write permission while the copy runs: the copy can get no name in
// it, and since it had none while it was written, nothing is left behind.
TEST_F(ConversionFaults, ATargetDirectoryMadeReadOnlyIsError005AndChangesNoRealName) {
  ASSERT_EQ(::chown(dir.Path().c_str(), Nobody, Nobody), 0);
  ASSERT_EQ(::chown("A.MGD", Nobody, Nobody), 0);
  const test::ChildResult r = Convert(BecomeNobody, 3, [](HookedConsole&) { ::chmod(".", 0555); });
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.stdoutText, "Runtime error 005 at 0003:000B.\n");
  ExpectUntouched();
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

// Another program cuts the source short while it is copied: the copy would be a short image
// that looks finished, so it is a read error and the old target stays.
TEST_F(ConversionFaults, ASourceCutShortMidwayIsError100AndLeavesTheOldTarget) {
  const test::ChildResult r =
      Convert(nullptr, 3, [](HookedConsole&) { ASSERT_EQ(::truncate("A.SMC", 40960), 0); });
  EXPECT_EQ(r.exitCode, 100);
  EXPECT_EQ(r.stdoutText, "Runtime error 100 at 0003:0007.\n");
  EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

// The open source is read to its end even when its name goes: the copy is whole.
TEST_F(ConversionFaults, ASourceRemovedMidwayIsStillCopiedWhole) {
  const test::ChildResult r = Convert(nullptr, 3, [](HookedConsole&) { ::unlink("A.SMC"); });
  EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
  EXPECT_EQ(Entries(), std::vector<std::string>{"A.MGD"});
  EXPECT_EQ(ReadBytes("A.MGD"), Bytes(source.begin() + 512, source.end()));
}

// Ctrl+C typed while the copy runs ends the program at once, as in a key wait.
TEST_F(ConversionFaults, CtrlCDuringTheCopyEndsTheProgramAndLeavesNothing) {
  const test::ChildResult r = Convert(nullptr, 3, [](HookedConsole& c) {
    c.PushTogether({'x', KeyCtrlC, 'y'});
  });
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.stdoutText, "^C\n");
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
  ExpectUntouched();
}

// Another user of a shared directory swaps the image for a link to the user's private file
// while the dialog waits: the converter copies only the file the probe read.
TEST_F(ConversionFaults, ASourceSwappedAfterTheProbeIsRefusedWithTheErrorBox) {
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_TRUE(mkimage::WriteFile("KEY", Bytes(131072 + 512, 0x4B)));
  ASSERT_EQ(::chown("KEY", Nobody, Nobody), 0);
  ASSERT_EQ(::chmod("KEY", 0600), 0);
  ASSERT_EQ(::chown("A.MGD", Nobody, Nobody), 0);
  const test::ChildResult r = ConvertAfter(BecomeNobody, [] {
    ::unlink("A.SMC");
    ::symlink("KEY", "A.SMC");
  });
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.stdoutText, "box");
  EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC", "KEY"}));
}

// Another program appends to the source while it is copied: the copy holds the probed size
// only, and as the source is no longer the file probed, nothing is published. Before, the grown
// file was copied whole and reported written.
TEST_F(ConversionFaults, ASourceThatGrowsMidwayIsRefusedAndLeavesTheOldTarget) {
  const test::ChildResult r = Convert(nullptr, 3, [](HookedConsole&) {
    const int fd = ::open("A.SMC", O_WRONLY | O_APPEND | O_CLOEXEC);
    const Bytes more(65536, 0x5A);
    ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    ::close(fd);
  });
  EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
  EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

// A second user's link to the user's private image, in the second user's folder: C refuses it
// with the error box and nothing is written. Before, the dialog opened and OK copied it out.
TEST_F(ConversionFaults, ALinkOfAnotherUserInTheirFolderIsRefusedWithTheErrorBox) {
  ASSERT_TRUE(mkimage::WriteImage("KEY", mkimage::ImageOfMbit(1, true)));
  ASSERT_EQ(::chmod("KEY", 0600), 0);
  ASSERT_EQ(::unlink("A.SMC"), 0);
  ASSERT_EQ(::symlink("KEY", "A.SMC"), 0);
  ASSERT_EQ(::lchown("A.SMC", Nobody, Nobody), 0);
  ASSERT_EQ(::chown(dir.Path().c_str(), Nobody, Nobody), 0);
  const test::ChildResult r = test::RunInChild([] {
    HookedToolkit tk;
    for (int k : ConvertKeys) tk.Console.Push(k);
    bool box = false;
    tk.Console.OnPresent = [&](const Screen& s) {
      box = box || s.Dump().find("link of another user's") != std::string::npos;
    };
    RunProgramOn(tk.Console);
    if (box) std::printf("box");
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.stdoutText, "box");
  EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
}

// Another program renames another image over A.SMC once the list has shown it: C and Enter
// refuse the entry with the error box rather than act on a file the user never saw listed.
// Before, C probed the new file, the dialog opened and OK converted it.
TEST_F(ConversionFaults, AnEntrySwappedAfterItWasListedIsRefusedByCAndEnter) {
  for (const KeyCode key : {KeyCode{'C'}, KeyEnter}) {
    SCOPED_TRACE(key == 'C' ? "C" : "Enter");
    ASSERT_TRUE(mkimage::WriteImage("B.IMG", mkimage::ImageOfMbit(2, true)));
    const test::ChildResult r = test::RunInChild([key] {
      HookedToolkit tk;
      tk.Console.Push({KeyRight, KeyRight});
      bool swapped = false, box = false;
      tk.Console.OnWait = [&] {
        if (swapped || tk.Console.Pending() != 0) return;
        swapped = true;
        if (::rename("B.IMG", "A.SMC") != 0) ::_exit(ChildCannotRun);
        tk.Console.Push({key, KeyAlt('O')});
      };
      tk.Console.OnPresent = [&](const Screen& screen) {
        box = box || screen.Dump().find("changed since it was listed") != std::string::npos;
      };
      RunProgramOn(tk.Console);
      if (box) std::printf("box");
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stdoutText, "box");
    EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC"}));
  }
}

// The source emptied while the dialog waits: a read error, and the old target stays.
TEST_F(ConversionFaults, ASourceEmptiedAfterTheProbeIsError100) {
  const test::ChildResult r = ConvertAfter(nullptr, [] { ASSERT_EQ(::truncate("A.SMC", 0), 0); });
  EXPECT_EQ(r.exitCode, 100);
  EXPECT_EQ(r.stdoutText, "Runtime error 100 at 0003:0007.\n");
  EXPECT_EQ(ReadBytes("A.MGD"), oldTarget);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC"}));
}

// A target the user may not write is not replaced behind the user's back.
TEST_F(ConversionFaults, AReadOnlyTargetIsError005AndStays) {
  ASSERT_EQ(::chown(dir.Path().c_str(), Nobody, Nobody), 0);
  ASSERT_EQ(::chown("A.MGD", Nobody, Nobody), 0);
  ASSERT_EQ(::chmod("A.MGD", 0444), 0);
  const test::ChildResult r = ConvertAfter(BecomeNobody, nullptr);
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.stdoutText, "Runtime error 005 at 0003:0004.\n");
  ExpectUntouched();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC"}));
}

// Without /proc the copy cannot be written unnamed and named later: it is written under a
// hidden name from the start instead.
TEST_F(ConversionFaults, WithoutProcTheConversionStillSucceeds) {
  const test::ChildResult r = Convert(
      [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::umount2("/proc", MNT_DETACH) == 0 && ::access("/proc/self", F_OK) != 0;
      },
      0, nullptr);
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot unmount /proc here";
  EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
  EXPECT_EQ(ReadBytes("A.MGD"), Bytes(source.begin() + 512, source.end()));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC"}));
}

}  // namespace
}  // namespace vornis::robust
