// Faults around `vornis convert`, through the real program: directories that cannot be read,
// an output directory swapped during the batch, batches whose copies would replace their own
// files, and links of another user's. Each case is what a second user can do to the first.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/robustness/robust_support.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::robust {
namespace {

using test::Bytes;
using test::ReadBytes;

// The child's exit when the unprivileged user cannot reach or run the program it was given.
constexpr int ProgramOutOfReach = 78;

// The program (VORNIS_PROGRAM, or the copy at program) run with args in the current directory,
// as root or as the unprivileged user; its standard output and error both in stdoutText.
test::ChildResult RunConvert(bool asNobody, const std::vector<std::string>& args,
                             const std::string& program = VORNIS_PROGRAM) {
  return test::RunInChild([&] {
    if (asNobody && !BecomeNobody()) ::_exit(ChildCannotRun);
    if (::access(program.c_str(), X_OK) != 0) ::_exit(ProgramOutOfReach);
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("convert")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  });
}

std::vector<std::string> EntriesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Bytes DataOf(const Bytes& headered) {
  return Bytes(headered.begin() + 512, headered.end());
}

class CommandLineFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0); }
  test::TempDir dir;
};

// A directory the user may write and search but not read: the copy goes in and the program says
// so. Before, the rename succeeded and then the directory could not be opened to flush it:
// "Permission denied", exit 1, over a target already replaced.
TEST_F(CommandLineFaults, ADirectoryThatCannotBeReadStillGetsTheCopyAndSuccess) {
  const struct {
    const char* What;
    mode_t Mode;
    bool OwnedByUser;
    std::vector<std::string> Args;
    const char* Line;
  } cases[] = {
      {"--output-dir of mode 0333",
       0333,
       true,
       {"--to", "mgd", "--force", "--output-dir", "D", "A.SMC"},
       "A.SMC -> D/A.MGD\n"},
      {"next to the source, mode 1733 (root's)",
       01733,
       false,
       {"--to", "mgd", "--force", "D/A.SMC"},
       "D/A.SMC -> D/A.MGD\n"},
  };
  // The build may lie in a folder the unprivileged user cannot enter (a clone under /root):
  // that user runs a copy in the test's own folder, which every user may reach.
  ASSERT_TRUE(dir.CopyIn(VORNIS_PROGRAM, "vornis"));
  const std::string program = dir.PathOf("vornis");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    test::TempDir here;
    ASSERT_EQ(::chmod(here.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir("D", 0755), 0);
    ASSERT_TRUE(mkimage::WriteImage("A.SMC", mkimage::ImageOfMbit(1, true)));
    ASSERT_TRUE(mkimage::WriteImage("D/A.SMC", mkimage::ImageOfMbit(1, true)));
    ASSERT_TRUE(mkimage::WriteFile("D/A.MGD", Bytes(30000, 0xAB)));
    ASSERT_EQ(::chown("D/A.MGD", Nobody, Nobody), 0);
    if (c.OwnedByUser) {
      ASSERT_EQ(::chown("D", Nobody, Nobody), 0);
    }
    ASSERT_EQ(::chmod("D", c.Mode), 0);
    const test::ChildResult r = RunConvert(true, c.Args, program);
    if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot become an unprivileged user";
    if (r.exitCode == ProgramOutOfReach)
      GTEST_SKIP() << "the unprivileged user cannot reach " << program
                   << " (the temporary folder is closed to that user)";
    EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
    EXPECT_EQ(r.stdoutText, c.Line);
    EXPECT_EQ(ReadBytes("D/A.MGD"), DataOf(ReadBytes("A.SMC")));
    ASSERT_EQ(::chmod("D", 0755), 0);
    EXPECT_EQ(test::Entries(), (std::vector<std::string>{"A.SMC", "D"}));
  }
}

// The owner of the output directory's parent swaps the directory for a link to another one
// while the first copy is being made: the copy still goes where the directory was when the
// batch began. Before, it landed in the directory the link led to.
TEST_F(CommandLineFaults, AnOutputDirectorySwappedDuringTheBatchKeepsTheCopies) {
  ASSERT_EQ(::mkdir("P", 0755), 0);
  ASSERT_EQ(::mkdir("P/OUT", 0755), 0);
  ASSERT_EQ(::mkdir("THIRD", 0755), 0);
  // Large enough that the copy is still being made when the swap is done.
  ASSERT_TRUE(mkimage::WriteImage("BIG.SMC", mkimage::ImageOfMbit(1, true)));
  ASSERT_EQ(::truncate("BIG.SMC", (16 << 20) + 512), 0);

  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, "BIG.SMC", IN_OPEN), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execl(VORNIS_PROGRAM, VORNIS_PROGRAM, "convert", "--to", "mgd", "--output-dir", "P/OUT",
            "BIG.SMC", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The program opens the source only once it has its output directory.
  pollfd opened{watch, POLLIN, 0};
  ASSERT_EQ(::poll(&opened, 1, 10000), 1);
  ASSERT_EQ(::rename("P/OUT", "P/OUT.old"), 0);
  ASSERT_EQ(::symlink("../THIRD", "P/OUT"), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(watch);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(EntriesIn("THIRD"), std::vector<std::string>{});
  struct stat copy {};
  ASSERT_EQ(::stat("P/OUT.old/BIG.MGD", &copy), 0);
  EXPECT_EQ(copy.st_size, 16 << 20);
}

// A batch whose copies would replace its own files, found by what the names lead to, not by
// the names: refused before the first copy, naming the other file. Before, G.SMC was replaced
// by G.MGD's copy, and K.ROM written twice with success.
TEST_F(CommandLineFaults, ACopyThatWouldReplaceAFileOfTheBatchIsRefusedFirst) {
  ASSERT_TRUE(mkimage::WriteImage("G.SMC", mkimage::ImageOfMbit(1, true)));
  ASSERT_TRUE(mkimage::WriteImage("G.MGD", mkimage::ImageOfMbit(2, false)));
  ASSERT_TRUE(mkimage::WriteImage("K.SMC", mkimage::ImageOfMbit(1, true)));
  ASSERT_TRUE(mkimage::WriteImage("K.MGD", mkimage::ImageOfMbit(2, false)));
  const Bytes g = ReadBytes("G.SMC"), k = ReadBytes("K.SMC");
  const struct {
    std::vector<std::string> Args;
    std::string Output;
  } cases[] = {
      {{"--to", "smc", "--force", "G.MGD", "./G.SMC"},
       "vornis: G.MGD: the copy G.SMC would replace ./G.SMC, another file of this batch; "
       "nothing written\n"
       "0 converted, 1 already in that layout, 1 failed\n"},
      {{"--to", "rom", "--force", "K.SMC", "K.MGD"},
       "K.SMC -> K.ROM\n"
       "vornis: K.MGD: the copy K.ROM is also the copy of K.SMC; nothing written\n"
       "1 converted, 0 already in that layout, 1 failed\n"},
  };
  for (const auto& c : cases) {
    const test::ChildResult r = RunConvert(false, c.Args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stdoutText, c.Output);
  }
  EXPECT_EQ(ReadBytes("G.SMC"), g);
  EXPECT_EQ(ReadBytes("K.ROM"), DataOf(k));
  EXPECT_EQ(test::Entries(),
            (std::vector<std::string>{"G.MGD", "G.SMC", "K.MGD", "K.ROM", "K.SMC"}));
}

// A second user's link to the first user's private image, in the second user's folder, is
// never followed into a copy; a link that the user owns, or one in the user's own folder, is.
// Before, the private image was copied out.
TEST_F(CommandLineFaults, ALinkOfAnotherUserInAFolderOfAnotherUserIsRefused) {
  ASSERT_TRUE(mkimage::WriteImage("PRIVATE.SMC", mkimage::ImageOfMbit(1, true)));
  ASSERT_EQ(::chmod("PRIVATE.SMC", 0600), 0);
  ASSERT_EQ(::mkdir("OUT", 0755), 0);
  const struct {
    bool LinkTheirs;
    bool FolderTheirs;
    bool Refused;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "link theirs " << c.LinkTheirs << ", folder theirs " << c.FolderTheirs);
    ASSERT_EQ(::mkdir("D", 0755), 0);
    ASSERT_EQ(::symlink("../PRIVATE.SMC", "D/A.SMC"), 0);
    if (c.LinkTheirs) {
      ASSERT_EQ(::lchown("D/A.SMC", Nobody, Nobody), 0);
    }
    if (c.FolderTheirs) {
      ASSERT_EQ(::chown("D", Nobody, Nobody), 0);
    }
    const test::ChildResult r =
        RunConvert(false, {"--to", "mgd", "--output-dir", "OUT", "D/A.SMC"});
    if (c.Refused) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.stdoutText,
                "vornis: D/A.SMC: a symbolic link of another user's in another user's folder; "
                "not followed\n");
      EXPECT_EQ(EntriesIn("OUT"), std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
      EXPECT_EQ(EntriesIn("OUT"), std::vector<std::string>{"A.MGD"});
    }
    ASSERT_EQ(::unlink("D/A.SMC"), 0);
    ASSERT_EQ(::rmdir("D"), 0);
    ::unlink("OUT/A.MGD");
  }
}

// A batch's copies wait unnamed to be flushed together; a signal in the middle of the batch,
// sent as soon as the first copies have their names (the first group renamed) or at once,
// leaves every copy that has a name whole, no copy under a temporary name, and every source
// and every older copy as it was.
TEST_F(CommandLineFaults, ASignalInTheMiddleOfABatchLeavesOnlyWholeCopies) {
  constexpr int Files = 200;
  const Bytes image = mkimage::ImageBytes(mkimage::ImageOfMbit(2, true));
  const Bytes old(777, 0x11);
  std::vector<std::string> args{"--to", "mgd", "--force"};
  for (int i = 0; i < Files; ++i) {
    const std::string name = "G" + std::to_string(1000 + i);
    ASSERT_TRUE(mkimage::WriteFile(name + ".SMC", image));
    if (i % 50 == 49) {
      ASSERT_TRUE(mkimage::WriteFile(name + ".MGD", old));
    }
    args.push_back(name + ".SMC");
  }
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "signal at once" : "signal at the first new name");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, ".", IN_MOVED_TO), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(VORNIS_PROGRAM), const_cast<char*>("convert")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(VORNIS_PROGRAM, argv.data());
      ::_exit(127);
    }
    if (!atOnce) {
      pollfd renamed{watch, POLLIN, 0};
      ASSERT_EQ(::poll(&renamed, 1, 20000), 1);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(watch);
    // Ended by the signal (or done before it came).
    EXPECT_TRUE((WIFEXITED(status) && (WEXITSTATUS(status) == 143 || WEXITSTATUS(status) == 0)) ||
                WIFSIGNALED(status))
        << status;
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    const Bytes copy = DataOf(image);
    int whole = 0;
    for (int i = 0; i < Files; ++i) {
      const std::string name = "G" + std::to_string(1000 + i);
      EXPECT_EQ(ReadBytes(name + ".SMC"), image) << name;
      struct stat st {};
      if (::stat((name + ".MGD").c_str(), &st) != 0) continue;
      const Bytes target = ReadBytes(name + ".MGD");
      if (i % 50 == 49 && target == old) continue;
      EXPECT_EQ(target, copy) << name;
      ++whole;
    }
    if (!atOnce) {
      EXPECT_GT(whole, 0);
    }
    // Back to the start: the older copies as they were, no new ones.
    for (int i = 0; i < Files; ++i) {
      const std::string name = "G" + std::to_string(1000 + i);
      if (i % 50 == 49) {
        ASSERT_TRUE(mkimage::WriteFile(name + ".MGD", old));
      } else {
        ::unlink((name + ".MGD").c_str());
      }
    }
  }
}

// A batch's waiting copies hold their files open: under a low limit on open files the batch
// flushes sooner, and every copy is still made.
TEST_F(CommandLineFaults, ALowLimitOnOpenFilesStillGetsEveryCopyOfABatch) {
  constexpr int Files = 40;
  const Bytes image = mkimage::ImageBytes(mkimage::ImageOfMbit(1, true));
  std::vector<std::string> args{"--to", "mgd"};
  for (int i = 0; i < Files; ++i) {
    const std::string name = "L" + std::to_string(100 + i) + ".SMC";
    ASSERT_TRUE(mkimage::WriteFile(name, image));
    args.push_back(name);
  }
  for (const rlim_t open : {rlim_t{20}, rlim_t{32}}) {
    SCOPED_TRACE(open);
    const test::ChildResult r = test::RunInChild([&] {
      const rlimit limit{open, open};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(ChildCannotRun);
      std::vector<char*> argv{const_cast<char*>(VORNIS_PROGRAM), const_cast<char*>("convert")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      ::execv(VORNIS_PROGRAM, argv.data());
      ::_exit(127);
    });
    if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot set the limit";
    EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
    for (int i = 0; i < Files; ++i) {
      const std::string name = "L" + std::to_string(100 + i) + ".MGD";
      EXPECT_TRUE(ReadBytes(name) == DataOf(image)) << name;
      ::unlink(name.c_str());
    }
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
  }
}

// Under every address-space limit from too small to load the program to enough to run it, a
// conversion over an old copy ends in a designed way: the copy written, or "out of memory" with
// its exit code and the old copy as it was, never an abort. Before, an uncaught allocation
// failure aborted, twice after the copy was written.
TEST_F(CommandLineFaults, RunningOutOfMemoryIsToldAndLeavesTheOldCopy) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
  ASSERT_TRUE(mkimage::WriteImage("A.SMC", mkimage::ImageOfMbit(8, true)));
  const Bytes old(30000, 0xAB), copy = DataOf(ReadBytes("A.SMC"));
  int told = 0, written = 0;
  for (int kib = 5000; kib <= 16000; kib += 100) {
    SCOPED_TRACE("address space " + std::to_string(kib) + " KiB");
    ASSERT_TRUE(mkimage::WriteFile("A.MGD", old));
    const test::ChildResult r = test::RunInChild([kib] {
      const rlimit limit{static_cast<rlim_t>(kib) << 10, static_cast<rlim_t>(kib) << 10};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(ChildCannotRun);
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      ::execl(VORNIS_PROGRAM, VORNIS_PROGRAM, "convert", "--to", "mgd", "--force", "A.SMC",
              static_cast<char*>(nullptr));
      ::_exit(126);
    });
    if (r.exitCode == 127) continue;  // the loader found no room for the libraries
    // At some limits the dynamic loader itself crashes on a mapping refused while it loads the
    // C library, before the program runs: told by --version crashing the same way there.
    if (r.exitCode == 128 + SIGSEGV &&
        test::RunInChild([kib] {
          const rlimit limit{static_cast<rlim_t>(kib) << 10, static_cast<rlim_t>(kib) << 10};
          if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(ChildCannotRun);
          ::execl(VORNIS_PROGRAM, VORNIS_PROGRAM, "--version", static_cast<char*>(nullptr));
          ::_exit(126);
        }).exitCode == 128 + SIGSEGV)
      continue;
    if (r.exitCode == 203) {
      ++told;
      EXPECT_EQ(r.stdoutText, "vornis: out of memory\n");
      EXPECT_EQ(ReadBytes("A.MGD"), old);
    } else {
      ++written;
      EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
      EXPECT_EQ(ReadBytes("A.MGD"), copy);
    }
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
  }
  EXPECT_GT(told, 0) << "no limit tried ran out of memory after loading";
  EXPECT_GT(written, 0) << "no limit tried was enough to convert";
#endif
}

}  // namespace
}  // namespace vornis::robust
