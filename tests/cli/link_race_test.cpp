// A second user swaps her image and her link to root's private image in a loop, as fast as
// the kernel lets her, while root converts her image into a folder of root's again and again.
// The plan and the copy each judge the name once and use the descriptor of that one look, so
// the private image never reaches a copy. Before, a look by name and an open by name let it
// through whenever a swap fell between them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/convert_files.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::Bytes;

// Long enough for the old looks by name to have copied the private image out dozens of times
// (about one run in two thousand: 47 copies in 81,538 runs, measured).
constexpr auto SwapFor = std::chrono::seconds(3);

// Her folder, on a file system of its own in memory (where a rename costs the least, so the
// swaps come as fast as they can): her image A.SMC and her link B.SMC to root's private image.
bool MakeFolders(const std::string& at) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64m") != 0 || ::chdir(at.c_str()) != 0)
    return false;
  if (!mkimage::WriteImage("PRIVATE.SMC", mkimage::ImageOfMbit(2, true)) ||
      ::chmod("PRIVATE.SMC", 0600) != 0 || ::mkdir("OUT", 0700) != 0 || ::mkdir("D", 0755) != 0)
    return false;
  return mkimage::WriteImage("D/A.SMC", mkimage::ImageOfMbit(1, true)) &&
         ::symlink("../PRIVATE.SMC", "D/B.SMC") == 0 &&
         ::lchown("D/B.SMC", test::Nobody, test::Nobody) == 0 &&
         ::chown("D/A.SMC", test::Nobody, test::Nobody) == 0 &&
         ::chown("D", test::Nobody, test::Nobody) == 0;
}

TEST(LinkRace, ASwapLoopNeverGetsAPrivateImageCopied) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link and folder need root";
  test::TempDir dir;
  const test::ChildResult r = test::RunInChild([&] {
    if (!MakeFolders(dir.Path().string())) ::_exit(test::ChildCannotRun);
    const Bytes privateImage = test::ReadBytes("PRIVATE.SMC");
    const Bytes privateCopy(privateImage.begin() + 512, privateImage.end());
    const int report = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::atomic<bool> stop{false};
    // Two swappers on the one pair: the name changes every microsecond or two.
    std::vector<std::thread> swappers;
    for (int t = 0; t < 2; ++t) {
      swappers.emplace_back([&] {
        while (!stop.load(std::memory_order_relaxed))
          ::renameat2(AT_FDCWD, "D/A.SMC", AT_FDCWD, "D/B.SMC", RENAME_EXCHANGE);
      });
    }
    ConvertOptions options;
    options.To = FormatMultiGameDoctor;
    options.Force = true;
    options.OutputDir = "OUT";
    int runs = 0, copies = 0, leaks = 0;
    const auto end = std::chrono::steady_clock::now() + SwapFor;
    while (std::chrono::steady_clock::now() < end) {
      ++runs;
      RunConvert({"D/A.SMC"}, options);
      std::fflush(stdout);
      struct stat st {};
      if (::stat("OUT/A.MGD", &st) != 0) continue;
      ++copies;
      if (test::ReadBytes("OUT/A.MGD") == privateCopy) ++leaks;
      ::unlink("OUT/A.MGD");
    }
    stop = true;
    for (std::thread& t : swappers) t.join();
    ::dprintf(report, "%d %d %d", runs, copies, leaks);
  });
  if (r.exitCode == test::ChildCannotRun) GTEST_SKIP() << "no mount namespace of its own";
  int runs = 0, copies = 0, leaks = -1;
  ASSERT_EQ(std::sscanf(r.stdoutText.c_str(), "%d %d %d", &runs, &copies, &leaks), 3)
      << r.stdoutText;
  EXPECT_EQ(leaks, 0) << "in " << runs << " runs, " << copies << " copies";
  // Her own image was copied now and then: the runs met both.
  EXPECT_GT(copies, 0) << "in " << runs << " runs";
}

}  // namespace
}  // namespace vornis
