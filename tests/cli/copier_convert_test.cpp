// Conversions between every pair of copier layouts through the real program: each copy is
// byte for byte the file the fixture builder (a second implementation of every header and of
// the interleave) makes of the same image in that layout, so a round trip gives the original
// back and no copy has a header twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cart/copier_layout.h"
#include "cli/command_options.h"
#include "tests/cli/program_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using mkimage::Copier;
using mkimage::CopierRecipe;

struct Layout {
  const char* to;   // the word --to takes
  const char* ext;  // the copy's extension, as the program writes it for a lower-case name
  bool headerless;
  Copier kind;
};

const Layout Layouts[] = {
    {"smc", "smc", false, Copier::SuperMagicom}, {"swc", "swc", false, Copier::SuperWildCard},
    {"fig", "fig", false, Copier::ProFighter},   {"gd3", "gd3", false, Copier::GameDoctor},
    {"ufo", "ufo", false, Copier::SuperUfo},     {"sfc", "sfc", true, Copier::SuperMagicom},
};

std::vector<std::uint8_t> FileIn(const Layout& l, const std::vector<std::uint8_t>& plain,
                                 bool hiRom, int sramKbit) {
  if (l.headerless) return plain;
  return mkimage::CopierFileOf(plain, CopierRecipe{l.kind, hiRom, sramKbit, false});
}

TEST(CliCopierConvert, EveryPairGivesTheBuildersFileOfTheTarget) {
  struct Image {
    CartMapping mapping;
    int mbit;
    int sramKbit;
  } images[] = {
      {CartMapping::LoROM, 8, 0}, {CartMapping::HiROM, 12, 64}, {CartMapping::ExHiROM, 48, 0}};
  for (const Image& image : images) {
    SCOPED_TRACE(std::string(CartMappingName(image.mapping)) + " " + std::to_string(image.mbit));
    test::TempDir dir;
    mkimage::ImageRecipe r = mkimage::RealImage(image.mapping, image.mbit, false);
    if (image.sramKbit > 0) {
      r.RomType = 2;
      r.RamSizeCode = 3;  // 64 Kbit
    }
    const std::vector<std::uint8_t> plain = mkimage::ImageBytes(mkimage::WithTrueChecksum(r));
    const bool hiRom = image.mapping != CartMapping::LoROM;
    for (const Layout& from : Layouts) {
      const std::filesystem::path out = dir.Path() / from.to;
      std::filesystem::create_directory(out);
      const std::string source = std::string("game.") + from.ext;
      ASSERT_TRUE(mkimage::WriteFile((dir.Path() / source).string(),
                                     FileIn(from, plain, hiRom, image.sramKbit)));
      for (const Layout& to : Layouts) {
        if (&to == &from) continue;
        SCOPED_TRACE(std::string(from.to) + " to " + to.to);
        const test::ProgramOutput run = test::RunVornis(
            {"convert", "--to", to.to, "--output-dir", out.string(), source}, dir.Path());
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const test::Bytes copy = test::ReadBytes(out / (std::string("game.") + to.ext));
        // The Super Magicom and the Super Wild Card share one header form: a .smc copy of a
        // file in the later form keeps its fields.
        const Layout& form =
            to.kind == Copier::SuperMagicom && !to.headerless && from.kind == Copier::SuperWildCard
                ? from
                : to;
        EXPECT_TRUE(copy == FileIn(form, plain, hiRom, image.sramKbit));
      }
    }
  }
}

// A layout the file already has is no conversion; an order the header cannot settle is not
// guessed; in both cases nothing is written.
TEST(CliCopierConvert, SameLayoutAndAnUntoldOrderWriteNothing) {
  test::TempDir dir;
  const std::vector<std::uint8_t> plain =
      mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 8, false));
  ASSERT_TRUE(
      mkimage::WriteFile((dir.Path() / "a.swc").string(), FileIn(Layouts[1], plain, true, 0)));
  test::ProgramOutput run =
      test::RunVornis({"convert", "--to", "swc", "--output-dir", "..", "a.swc"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "a.swc"));

  // A Game Doctor file that says HiROM over data with no sound header in either order.
  std::vector<std::uint8_t> noise(1 << 20, 0x5A);
  ASSERT_TRUE(mkimage::WriteFile(
      (dir.Path() / "b.gd3").string(),
      mkimage::CopierFileOf(noise, CopierRecipe{Copier::GameDoctor, true, 0, false})));
  run = test::RunVornis({"convert", "--to", "sfc", "b.gd3"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("neither order"), std::string::npos) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "b.sfc"));
}

}  // namespace
}  // namespace vornis

namespace vornis {
namespace {

// --to offers what the copier-layout table writes, in its order, and nothing else.
TEST(CliCopierConvert, ToOffersEveryTargetOfTheTable) {
  std::string words;
  for (const CopierTarget& t : CopierTargets()) {
    std::string lower = t.Extension;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    words += (words.empty() ? "" : "|") + lower;
  }
  EXPECT_EQ(std::string(ToOption.Choices), words);
}

}  // namespace
}  // namespace vornis
