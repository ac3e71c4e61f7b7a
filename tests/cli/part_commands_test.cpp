// split, join and fix through the real program: parts written under each copier's naming rule
// and joined back to the bytes the fixture builder makes of the whole; a set with a part
// missing, out of order or of another set refused with nothing written; a checksum fixed and
// nothing else changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/program_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

namespace fs = std::filesystem;
using mkimage::Copier;
using mkimage::CopierRecipe;

std::vector<std::uint8_t> Plain(CartMapping mapping, int mbit) {
  mkimage::ImageRecipe r = mkimage::RealImage(mapping, mbit, false);
  r.Name = "PARTS TEST";
  return mkimage::ImageBytes(mkimage::WithTrueChecksum(r));
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(mkimage::WriteFile(path.string(), bytes)) << path;
}

TEST(CliParts, SplitThenJoinGivesTheWholeFileBack) {
  struct Case {
    const char* to;
    Copier kind;
    std::vector<std::string> parts;
    const char* joined;
  } cases[] = {
      {"swc", Copier::SuperWildCard, {"g.1", "g.2", "g.3"}, "g.swc"},
      {"fig", Copier::ProFighter, {"g.1", "g.2", "g.3"}, "g.fig"},
      {"smc", Copier::SuperMagicom, {"g.1", "g.2", "g.3"}, "g.smc"},
      {"gd3", Copier::GameDoctor, {"SF24G00A.078", "SF24G00B.078", "SF24G00C.078"}, "SF24G00.GD3"},
  };
  for (const CartMapping mapping : {CartMapping::LoROM, CartMapping::HiROM}) {
    const std::vector<std::uint8_t> plain = Plain(mapping, 24);
    const bool hi = mapping == CartMapping::HiROM;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.to) + " " + CartMappingName(mapping));
      test::TempDir dir;
      Write(dir.Path() / "g.sfc", plain);
      test::ProgramOutput run = test::RunVornis({"split", "--to", c.to, "g.sfc"}, dir.Path());
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      // The builder's own parts of the same image: byte for byte what split wrote (a Game
      // Doctor's header in its first file only).
      const CopierRecipe recipe{c.kind, hi, 0, false};
      std::vector<std::vector<std::uint8_t>> expected =
          mkimage::CopierPartsOf(plain, recipe, 8 * 131072);
      ASSERT_EQ(expected.size(), c.parts.size());
      for (std::size_t i = 0; i < c.parts.size(); ++i) {
        std::vector<std::uint8_t> part = expected[i];
        if (c.kind == Copier::GameDoctor && i > 0) part.erase(part.begin(), part.begin() + 512);
        EXPECT_TRUE(test::ReadBytes(dir.Path() / c.parts[i]) == part) << c.parts[i];
      }
      // Join from the first part alone: the others found by the naming rule.
      run = test::RunVornis({"join", c.parts[0]}, dir.Path());
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      EXPECT_TRUE(test::ReadBytes(dir.Path() / c.joined) == mkimage::CopierFileOf(plain, recipe));
      // info on the first part tells the joined image's match only through join; the joined
      // file holds the plain image.
      fs::create_directory(dir.Path() / "out");
      run =
          test::RunVornis({"convert", "--to", "sfc", "--output-dir", "out", c.joined}, dir.Path());
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      const bool lower = std::string(c.joined) != "SF24G00.GD3";
      EXPECT_TRUE(test::ReadBytes(dir.Path() / "out" /
                                  fs::path(c.joined).replace_extension(lower ? ".sfc" : ".SFC")) ==
                  plain);
    }
  }
}

TEST(CliParts, ASetThatIsNotWholeIsRefusedAndNothingWritten) {
  test::TempDir dir;
  const std::vector<std::uint8_t> plain = Plain(CartMapping::LoROM, 24);
  const std::vector<std::vector<std::uint8_t>> parts = mkimage::CopierPartsOf(
      plain, CopierRecipe{Copier::SuperWildCard, false, 0, false}, 8 * 131072);
  const std::vector<std::vector<std::uint8_t>> other =
      mkimage::CopierPartsOf(Plain(CartMapping::HiROM, 24),
                             CopierRecipe{Copier::SuperWildCard, true, 0, false}, 8 * 131072);
  for (std::size_t i = 0; i < parts.size(); ++i)
    Write(dir.Path() / ("A." + std::to_string(i + 1)), parts[i]);
  Write(dir.Path() / "B.1", parts[0]);
  Write(dir.Path() / "B.2", other[1]);
  Write(dir.Path() / "B.3", parts[2]);
  Write(dir.Path() / "C.1", parts[0]);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"the last part missing", {"join", "A.1", "A.2"}, "more parts follow"},
      {"out of order", {"join", "A.1", "A.3", "A.2"}, "last part"},
      {"a part of another set", {"join", "B.1"}, "another set"},
      {"one part alone", {"join", "C.1"}, "no other part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ProgramOutput run = test::RunVornis(c.args, dir.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(c.says), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("nothing written"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(dir.Path() / "A.SWC"));
    EXPECT_FALSE(fs::exists(dir.Path() / "B.SWC"));
    EXPECT_FALSE(fs::exists(dir.Path() / "C.SWC"));
  }
  // info on a part says which set it belongs to and whether all of it is there.
  test::ProgramOutput info = test::RunVornis({"info", "--no-dat", "A.2"}, dir.Path());
  EXPECT_NE(info.Out.find("        Part: 2 of 3 of A, all there"), std::string::npos) << info.Out;
  fs::rename(dir.Path() / "A.3", dir.Path() / "A.3.away");
  info = test::RunVornis({"info", "--no-dat", "A.1"}, dir.Path());
  EXPECT_NE(info.Out.find("        Part: 1 of 2 of A, more parts should follow"), std::string::npos)
      << info.Out;
  fs::rename(dir.Path() / "A.3.away", dir.Path() / "A.3");
  // Any part names its set: the others are found from it.
  EXPECT_EQ(test::RunVornis({"join", "-o", "WHOLE.SWC", "A.3"}, dir.Path()).ExitCode, 0);
  EXPECT_EQ(test::ReadBytes(dir.Path() / "WHOLE.SWC").size(), plain.size() + 512);
  // An existing file of the joined name is replaced only with --force.
  Write(dir.Path() / "A.SWC", {1, 2, 3});
  EXPECT_EQ(test::RunVornis({"join", "A.1"}, dir.Path()).ExitCode, 1);
  EXPECT_EQ(test::ReadBytes(dir.Path() / "A.SWC"), (test::Bytes{1, 2, 3}));
  EXPECT_EQ(test::RunVornis({"join", "--force", "A.1"}, dir.Path()).ExitCode, 0);
  EXPECT_EQ(test::ReadBytes(dir.Path() / "A.SWC").size(), plain.size() + 512);
}

TEST(CliParts, FixChecksumWritesTheRightPairAndNothingElse) {
  for (const bool interleaved : {false, true}) {
    SCOPED_TRACE(interleaved ? "interleaved" : "plain");
    test::TempDir dir;
    mkimage::ImageRecipe r = mkimage::RealImage(CartMapping::HiROM, 12, false);
    const std::vector<std::uint8_t> right = mkimage::ImageBytes(mkimage::WithTrueChecksum(r));
    r.Layout->Checksum = 0x1234;
    r.Layout->Complement = 0x0000;
    const std::vector<std::uint8_t> wrong = mkimage::ImageBytes(r);
    const CopierRecipe recipe{interleaved ? Copier::GameDoctor : Copier::SuperWildCard, true, 0,
                              false};
    Write(dir.Path() / "GAME.BIN", mkimage::CopierFileOf(wrong, recipe));
    test::ProgramOutput run = test::RunVornis({"fix", "--checksum", "-n", "GAME.BIN"}, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("checksum 1234 -> "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("(not written)"), std::string::npos) << run.Out;
    EXPECT_TRUE(test::ReadBytes(dir.Path() / "GAME.BIN") == mkimage::CopierFileOf(wrong, recipe));
    run = test::RunVornis({"fix", "--checksum", "GAME.BIN"}, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(test::ReadBytes(dir.Path() / "GAME.BIN") == mkimage::CopierFileOf(right, recipe));
    run = test::RunVornis({"fix", "--checksum", "GAME.BIN"}, dir.Path());
    EXPECT_NE(run.Out.find("is right"), std::string::npos) << run.Out;
  }
}

}  // namespace
}  // namespace vornis
