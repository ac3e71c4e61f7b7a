// Running out of memory while a database is read is the program's fault to tell, not the
// file's: "out of memory" with its exit code, never the DAT named as broken.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "tests/robustness/robust_support.h"
#include "tests/support/child_process.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::robust {
namespace {

TEST(DatMemory, RunningOutWhileParsingIsToldAsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteImage("A.SFC", mkimage::ImageOfMbit(4, false)));
  // Some 12 MB of entries, none of them the image: the tree alone takes tens of megabytes.
  std::vector<test::DatGameText> games;
  for (int i = 0; i < 60'000; ++i)
    games.push_back({"Game number " + std::to_string(i) + " (World)",
                     {{1 << 20, "0000" + std::to_string(1000 + i % 9000), std::nullopt}}});
  ASSERT_TRUE(dir.AddFile("big.dat", test::LogiqxDat(games)));
  int told = 0, read = 0;
  for (int mib = 8; mib <= 160; mib += 8) {
    SCOPED_TRACE("address space " + std::to_string(mib) + " MiB");
    const test::ChildResult r = test::RunInChild([mib] {
      const rlimit limit{static_cast<rlim_t>(mib) << 20, static_cast<rlim_t>(mib) << 20};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(ChildCannotRun);
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      ::execl(VORNIS_PROGRAM, VORNIS_PROGRAM, "info", "--dat", "big.dat", "A.SFC",
              static_cast<char*>(nullptr));
      ::_exit(126);
    });
    if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot set the limit";
    if (r.exitCode == 127) continue;  // the loader found no room for the libraries
    // At some limits the dynamic loader itself crashes on a mapping refused while it loads the
    // C library, before the program runs: told by --version crashing the same way there.
    if (r.exitCode == 128 + SIGSEGV &&
        test::RunInChild([mib] {
          const rlimit limit{static_cast<rlim_t>(mib) << 20, static_cast<rlim_t>(mib) << 20};
          if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(ChildCannotRun);
          ::execl(VORNIS_PROGRAM, VORNIS_PROGRAM, "--version", static_cast<char*>(nullptr));
          ::_exit(126);
        }).exitCode == 128 + SIGSEGV)
      continue;
    if (r.exitCode == 203) {
      ++told;
      EXPECT_EQ(r.stdoutText.substr(r.stdoutText.find("vornis: ")), "vornis: out of memory\n");
    } else {
      ++read;
      EXPECT_EQ(r.exitCode, 0) << r.stdoutText;
      EXPECT_NE(r.stdoutText.find("not found"), std::string::npos) << r.stdoutText;
    }
    EXPECT_EQ(r.stdoutText.find("big.dat"), std::string::npos) << r.stdoutText;
  }
  EXPECT_GT(told, 0) << "no limit tried ran out of memory while parsing";
  EXPECT_GT(read, 0) << "no limit tried was enough to read the database";
#endif
}

}  // namespace
}  // namespace vornis::robust
