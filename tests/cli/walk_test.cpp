// -r through the real program: which files of a folder tree info and convert take, in which
// order, and what they leave alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/file_walk.h"
#include "tests/cli/program_output.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::RunVornis;

const mkimage::ImageRecipe Headered = mkimage::ImageOfMbit(1, true);
const mkimage::ImageRecipe Headerless = mkimage::ImageOfMbit(1, false);

// top/ holds images at two depths, a file that is no image, a link to an image, a link to a
// folder, a FIFO and, last in byte order, the folder convert writes into.
void MakeTree(const test::TempDir& dir) {
  ASSERT_TRUE(dir.AddDir("top"));
  ASSERT_TRUE(dir.AddDir("top/a"));
  ASSERT_TRUE(dir.AddDir("top/out"));
  ASSERT_TRUE(dir.AddImage("top/B.SMC", Headered));
  ASSERT_TRUE(dir.AddImage("top/a/Z.MGD", Headerless));
  ASSERT_TRUE(dir.AddFile("top/a/NOTES.TXT", "not an image\n"));
  ASSERT_TRUE(dir.AddImage("top/c.smc", Headered));
  ASSERT_TRUE(dir.AddImage("top/\xc3\xa9.smc", Headered));
  ASSERT_EQ(::symlink("B.SMC", "top/l.smc"), 0);
  ASSERT_EQ(::symlink("a", "top/ldir"), 0);
  ASSERT_EQ(::mkfifo("top/fifo", 0644), 0);
}

TEST(CliWalk, InfoTakesTheImagesUnderAFolderInByteOrder) {
  test::TempDir dir;
  MakeTree(dir);
  for (const char* r : {"-r", "--recursive"}) {
    const test::ProgramOutput run = RunVornis({"info", "--json", r, "top"}, dir.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    std::vector<std::string> files;
    for (const auto& record : nlohmann::json::parse(run.Out)) files.push_back(record["file"]);
    // Upper case before lower, the two-byte name last: bytes, not the locale's order. The link
    // to a folder is not followed (Z.MGD once), the FIFO is never opened.
    EXPECT_EQ(files, (std::vector<std::string>{"top/B.SMC", "top/a/Z.MGD", "top/c.smc", "top/l.smc",
                                               "top/\xc3\xa9.smc"}));
  }
  // Named files are taken as they are beside a walked folder; text prints the same files.
  const test::ProgramOutput text =
      RunVornis({"info", "-r", "top/a/NOTES.TXT", "top/a/"}, dir.Path());
  EXPECT_EQ(text.ExitCode, 1);
  EXPECT_EQ(text.Err, "vornis: top/a/NOTES.TXT: not a cartridge image\n");
  EXPECT_NE(text.Out.find("   File Name: top/a/Z.MGD\n"), std::string::npos) << text.Out;
}

TEST(CliWalk, ConvertWritesEachImageOnceAndLeavesItsOwnCopiesAlone) {
  test::TempDir dir;
  MakeTree(dir);
  // The copies go into a folder inside the tree: met by the walk after they are written, it
  // is left out rather than converted again.
  const test::ProgramOutput run =
      RunVornis({"convert", "-r", "--to", "rom", "-o", "top/out", "top"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "5 converted, 0 already in that layout, 0 failed\n");
  EXPECT_EQ(run.Out,
            "top/B.SMC -> top/out/B.ROM\n"
            "top/a/Z.MGD -> top/out/Z.ROM\n"
            "top/c.smc -> top/out/c.rom\n"
            "top/l.smc -> top/out/l.rom\n"
            "top/\xc3\xa9.smc -> top/out/\xc3\xa9.rom\n");

  // Next to each source, in each folder of the tree.
  const test::ProgramOutput beside =
      RunVornis({"convert", "-r", "--to", "sfc", "top/a"}, dir.Path());
  EXPECT_EQ(beside.ExitCode, 0) << beside.Err;
  EXPECT_EQ(beside.Out, "top/a/Z.MGD -> top/a/Z.SFC\n");
  EXPECT_TRUE(dir.Exists("top/a/Z.SFC"));
}

TEST(CliWalk, AFolderThatCannotBeReadIsNamedAndTheWalkGoesOn) {
  test::TempDir dir;
  ASSERT_TRUE(dir.CopyIn(VORNIS_PROGRAM, "vornis"));
  ASSERT_TRUE(dir.AddDir("top"));
  ASSERT_TRUE(dir.AddDir("top/locked"));
  ASSERT_TRUE(dir.AddImage("top/A.SMC", Headered));
  ASSERT_TRUE(dir.AddImage("top/locked/HIDDEN.SMC", Headered));
  ASSERT_TRUE(dir.AddImage("top/z.smc", Headered));
  ASSERT_EQ(::chmod("top/locked", 0), 0);
  // Root reads any folder: the program runs as an unprivileged user.
  const test::ChildResult r = test::RunInChild([] {
    if (::geteuid() == 0 && !test::BecomeNobody()) ::_exit(test::ChildCannotRun);
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    ::execl("./vornis", "vornis", "info", "-r", "top", nullptr);
    ::_exit(127);
  });
  ::chmod("top/locked", 0755);
  if (r.exitCode == test::ChildCannotRun) GTEST_SKIP() << "no unprivileged user";
  EXPECT_EQ(r.exitCode, 1);
  // In the walk's order: the image before the folder, the error, the image after it.
  const std::string& out = r.stdoutText;
  const std::size_t a = out.find("   File Name: top/A.SMC\n");
  const std::size_t error = out.find("vornis: top/locked: Permission denied\n");
  const std::size_t z = out.find("   File Name: top/z.smc\n");
  EXPECT_TRUE(a < error && error < z && z != std::string::npos) << out;
  EXPECT_EQ(out.find("HIDDEN"), std::string::npos) << out;
}

// A file found in a folder that is no image is passed over, yet stays a file of the batch: no
// copy replaces it, even with --force (the plan keeps only its name and identity).
TEST(CliWalk, AFilePassedOverIsNeverReplacedByACopy) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddDir("top"));
  ASSERT_TRUE(dir.AddImage("top/GAME.SMC", Headered));
  ASSERT_TRUE(dir.AddFile("top/GAME.MGD", "notes, not an image\n"));
  const test::ProgramOutput r =
      RunVornis({"convert", "--to", "mgd", "--force", "-r", "top"}, dir.Path());
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("vornis: top/GAME.SMC: the copy top/GAME.MGD would replace top/GAME.MGD, "
                       "another file of this batch; nothing written\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(*dir.Read("top/GAME.MGD"),
            std::vector<std::uint8_t>(std::begin("notes, not an image\n"),
                                      std::end("notes, not an image\n") - 1));
}

// The kernel's files in /proc and /sys are not images, and some act on being read: a walk
// passes over them without opening one. Before, info -r opened every one.
TEST(CliWalk, TheKernelsFileSystemsArePassedOverUnopened) {
  for (const char* folder : {"/proc/sys/kernel", "/sys/kernel"}) {
    SCOPED_TRACE(folder);
    struct stat st {};
    if (::stat(folder, &st) != 0) continue;
    int files = 0;
    WalkFiles({folder}, WalkOptions{true, {}}, [&](const WalkedFile& file) {
      if (file.Error.empty()) ++files;
    });
    EXPECT_EQ(files, 0);
  }
  // Named, such a file is read like any other.
  struct stat st {};
  if (::stat("/proc/sys/kernel/ostype", &st) != 0) return;
  const test::ProgramOutput named = RunVornis({"info", "/proc/sys/kernel/ostype"});
  EXPECT_EQ(named.Err, "vornis: /proc/sys/kernel/ostype: not a cartridge image\n");
}

}  // namespace
}  // namespace vornis
