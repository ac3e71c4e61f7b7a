// `vornis convert`, through the real program: the copies byte for byte, and every refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/program_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::Bytes;
using test::Entries;
using test::ReadBytes;
using test::RunVornis;

const mkimage::ImageRecipe Headered = mkimage::ImageOfMbit(1, true);
const mkimage::ImageRecipe Headerless = mkimage::ImageOfMbit(1, false);

// The copier header in front of data bytes: its length in 8 KiB blocks, rounded up.
Bytes CopierHeader(std::size_t data) {
  Bytes h(512, 0);
  const std::size_t blocks = (data + 8191) / 8192;
  h[0] = static_cast<std::uint8_t>(blocks & 0xFF);
  h[1] = static_cast<std::uint8_t>(blocks >> 8);
  return h;
}

TEST(CliConvert, EachValidPairWritesTheCopyByteForByte) {
  const Bytes withHeader = mkimage::ImageBytes(Headered);
  const Bytes plain = mkimage::ImageBytes(Headerless);
  const Bytes stripped(withHeader.begin() + 512, withHeader.end());
  Bytes added(512 + plain.size());
  const Bytes header = CopierHeader(plain.size());
  std::copy(header.begin(), header.end(), added.begin());
  std::copy(plain.begin(), plain.end(), added.begin() + 512);
  struct Case {
    const char* source;
    const mkimage::ImageRecipe& recipe;
    const char* to;
    const char* target;
    const Bytes& expected;
  };
  const Case cases[] = {
      {"GAME.SMC", Headered, "mgd", "GAME.MGD", stripped},
      {"GAME.SMC", Headered, "rom", "GAME.ROM", stripped},
      {"game.mgd", Headerless, "smc", "game.smc", added},
      {"game.mgd", Headerless, "ROM", "game.rom", plain},
      // Headerless under the name emulators use.
      {"GAME.SMC", Headered, "sfc", "GAME.SFC", stripped},
      {"game.mgd", Headerless, "SFC", "game.sfc", plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " to " + c.to);
    test::TempDir dir;
    ASSERT_TRUE(dir.AddImage(c.source, c.recipe));
    const test::ProgramOutput run = RunVornis({"convert", "--to", c.to, c.source}, dir.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");  // no progress line where standard error is no terminal
    EXPECT_EQ(run.Out, std::string(c.source) + " -> " + c.target + "\n");
    EXPECT_TRUE(ReadBytes(c.target) == c.expected);
    EXPECT_TRUE(ReadBytes(c.source) == mkimage::ImageBytes(c.recipe));
    std::vector<std::string> both{c.target, c.source};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(Entries(), both);
  }
}

TEST(CliConvert, AnExistingTargetIsReplacedOnlyWithForce) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.SMC", Headered));
  ASSERT_TRUE(dir.AddFile("GAME.MGD", "keep me\n"));

  const test::ProgramOutput refused = RunVornis({"convert", "--to", "mgd", "GAME.SMC"}, dir.Path());
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Err, "vornis: GAME.SMC: GAME.MGD exists; --force replaces it\n");
  EXPECT_EQ(*dir.Read("GAME.MGD"), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e', '\n'}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GAME.MGD", "GAME.SMC"}));

  const test::ProgramOutput forced =
      RunVornis({"convert", "--force", "--to", "mgd", "GAME.SMC"}, dir.Path());
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  const Bytes source = mkimage::ImageBytes(Headered);
  EXPECT_TRUE(ReadBytes("GAME.MGD") == Bytes(source.begin() + 512, source.end()));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GAME.MGD", "GAME.SMC"}));
}

TEST(CliConvert, RefusalsWriteNothingAndTheBatchGoesOn) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.SMC", Headered));
  ASSERT_TRUE(dir.AddImage("PLAIN.MGD", Headerless));
  ASSERT_TRUE(dir.AddImage("SELF.ROM", Headerless));
  ASSERT_TRUE(dir.AddFile("NOTES.TXT", "text\n"));
  ASSERT_TRUE(dir.AddImage("OK.MGD", Headerless));
  ASSERT_TRUE(dir.AddDir("FOLDER"));

  // An image already in the layout asked for is passed over; a file that is not an image is
  // named, as is a folder without -r; the good one is still converted, and only it is told on
  // standard output; the last line sums the batch up.
  const test::ProgramOutput smc = RunVornis(
      {"convert", "--to", "smc", "--force", "GAME.SMC", "NOTES.TXT", "MISSING", "FOLDER", "OK.MGD"},
      dir.Path());
  EXPECT_EQ(smc.ExitCode, 1);
  EXPECT_EQ(smc.Err,
            "vornis: NOTES.TXT: not a cartridge image\n"
            "vornis: MISSING: No such file or directory\n"
            "vornis: FOLDER: is a folder (use -r)\n"
            "1 converted, 1 already in that layout, 3 failed\n");
  EXPECT_EQ(smc.Out, "OK.MGD -> OK.SMC\n");
  EXPECT_TRUE(dir.Exists("OK.SMC"));

  // A headerless image whose headerless copy would be itself is already what was asked for,
  // as is a headerless image asked to be MGD: nothing to do, no failure, one file: no sum.
  for (const auto& [to, file] : {std::pair{"rom", "SELF.ROM"}, std::pair{"mgd", "PLAIN.MGD"}}) {
    const test::ProgramOutput run = RunVornis({"convert", "--to", to, "--force", file}, dir.Path());
    EXPECT_EQ(run.ExitCode, 0) << file;
    EXPECT_EQ(run.Err, "") << file;
    EXPECT_EQ(run.Out, "") << file;
  }
  EXPECT_TRUE(ReadBytes("SELF.ROM") == mkimage::ImageBytes(Headerless));

  // A headered image under the name its headered copy would take is another matter: the copy
  // would be the file itself.
  ASSERT_TRUE(dir.AddImage("HEAD.MGD", Headered));
  const test::ProgramOutput self = RunVornis({"convert", "--to", "mgd", "HEAD.MGD"}, dir.Path());
  EXPECT_EQ(self.ExitCode, 1);
  EXPECT_EQ(self.Err,
            "vornis: HEAD.MGD: the copy HEAD.MGD would be the file itself; nothing written\n");
  ASSERT_EQ(std::remove((dir / "HEAD.MGD").c_str()), 0);

  EXPECT_EQ(Entries(), (std::vector<std::string>{"FOLDER", "GAME.SMC", "NOTES.TXT", "OK.MGD",
                                                 "OK.SMC", "PLAIN.MGD", "SELF.ROM"}));
}

// An input named through a link is an input all the same: no copy of the batch replaces the
// link, even with --force.
TEST(CliConvert, ACopyNeverReplacesAnotherInputNamedThroughALink) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.MGD", Headerless));
  ASSERT_TRUE(dir.AddDir("sub"));
  ASSERT_TRUE(dir.AddImage("sub/REAL.SMC", Headered));
  ASSERT_EQ(::symlink("sub/REAL.SMC", (dir / "GAME.SMC").c_str()), 0);
  const test::ProgramOutput run =
      RunVornis({"convert", "--to", "smc", "--force", "GAME.MGD", "GAME.SMC"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("vornis: GAME.MGD: the copy GAME.SMC would replace GAME.SMC, another "
                         "file of this batch; nothing written\n"),
            std::string::npos)
      << run.Err;
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "GAME.SMC").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(ReadBytes(dir / "sub/REAL.SMC") == mkimage::ImageBytes(Headered));
}

TEST(CliConvert, CopiesGoNextToTheirSourceOrIntoTheOutputDirectory) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddDir("roms.v2"));
  ASSERT_TRUE(dir.AddDir("out"));
  ASSERT_TRUE(dir.AddImage("roms.v2/GAME", Headered));
  ASSERT_TRUE(dir.AddImage("roms.v2/plain.bin", Headerless));

  // The base name is the file's, never cut at a dot of its directory.
  EXPECT_EQ(RunVornis({"convert", "--to", "mgd", "roms.v2/GAME"}, dir.Path()).ExitCode, 0);
  EXPECT_TRUE(dir.Exists("roms.v2/GAME.MGD"));

  const test::ProgramOutput run = RunVornis(
      {"convert", "-t", "smc", "--output-dir", "out", "roms.v2/plain.bin", "./roms.v2/GAME.MGD"},
      dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "roms.v2/plain.bin -> out/plain.smc\n./roms.v2/GAME.MGD -> out/GAME.SMC\n");
  EXPECT_TRUE(dir.Exists("out/plain.smc"));
  EXPECT_TRUE(dir.Exists("out/GAME.SMC"));
  EXPECT_FALSE(dir.Exists("roms.v2/plain.smc"));
  EXPECT_EQ(test::Entries(), (std::vector<std::string>{"out", "roms.v2"}));

  const test::ProgramOutput missing =
      RunVornis({"convert", "--to", "rom", "-o", "nowhere", "roms.v2/GAME"}, dir.Path());
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "vornis: nowhere: No such file or directory\n");
}

// Many files at once: their copies are flushed to the disk together, yet every line, of a copy
// made or of a file refused, comes in the order of the files, and every copy is whole.
TEST(CliConvert, ABatchTellsEachFileInItsOrderAndWritesEveryCopyWhole) {
  test::TempDir dir;
  std::vector<std::string> args{"convert", "--to", "mgd"};
  std::string expected;
  const mkimage::ImageRecipe small = mkimage::ImageOfMbit(2, true);
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "I%03d", i);
    const std::string source = std::string(name) + ".SMC";
    ASSERT_TRUE(dir.AddImage(source, small));
    args.push_back(source);
    if (i == 100) {
      // Taken already: refused at its turn, without --force.
      ASSERT_TRUE(dir.AddFile(std::string(name) + ".MGD", "keep\n"));
      expected += "vornis: " + source + ": " + name + ".MGD exists; --force replaces it\n";
    } else {
      expected += source + " -> " + name + ".MGD\n";
    }
    if (i == 70) {
      ASSERT_TRUE(dir.AddFile("NOTES.TXT", "text\n"));
      args.push_back("NOTES.TXT");
      expected += "vornis: NOTES.TXT: not a cartridge image\n";
    }
  }
  expected += "149 converted, 0 already in that layout, 2 failed\n";
  const test::ProgramOutput run = test::RunVornisMerged(args, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, expected);
  const Bytes image = mkimage::ImageBytes(small);
  const Bytes stripped(image.begin() + 512, image.end());
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "I%03d.MGD", i);
    if (i == 100) {
      EXPECT_EQ(*dir.Read(name), (Bytes{'k', 'e', 'e', 'p', '\n'}));
    } else {
      EXPECT_TRUE(*dir.Read(name) == stripped) << name;
    }
  }
  EXPECT_EQ(Entries().size(), 301u);  // the sources, the notes and a copy each, nothing more
}

// A folder of images in both layouts and other files, converted whole: the ones already in
// the layout are passed over (named only with --verbose), the rest converted, and one last line
// on standard error sums it up; nothing failed, so the exit status is 0. --quiet keeps only
// that line.
TEST(CliConvert, AMixedFolderEndsWithOneSummaryAndSuccess) {
  struct Case {
    const char* option;
    std::string out;
  };
  const Case cases[] = {
      {nullptr, "set/A.SMC -> set/A.MGD\nset/C.SMC -> set/C.MGD\n"},
      {"--quiet", ""},
      {"-q", ""},
      {"--verbose",
       "set/A.SMC -> set/A.MGD\nset/B.MGD: already MGD\nset/C.SMC -> set/C.MGD\n"
       "set/d.sfc: already MGD\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option ? c.option : "no option");
    test::TempDir dir;
    ASSERT_TRUE(dir.AddDir("set"));
    ASSERT_TRUE(dir.AddImage("set/A.SMC", Headered));
    ASSERT_TRUE(dir.AddImage("set/B.MGD", Headerless));
    ASSERT_TRUE(dir.AddImage("set/C.SMC", Headered));
    ASSERT_TRUE(dir.AddImage("set/d.sfc", Headerless));
    ASSERT_TRUE(dir.AddFile("set/README.TXT", "text\n"));
    std::vector<std::string> args{"convert", "-r", "--to", "mgd"};
    if (c.option) args.emplace_back(c.option);
    args.emplace_back("set");
    const test::ProgramOutput run = RunVornis(args, dir.Path());
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Err, "2 converted, 2 already in that layout, 0 failed\n");
    EXPECT_TRUE(dir.Exists("set/A.MGD") && dir.Exists("set/C.MGD"));
    EXPECT_FALSE(dir.Exists("set/d.mgd"));
  }
}

}  // namespace
}  // namespace vornis
