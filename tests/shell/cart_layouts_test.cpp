// The whole program on images laid out as real cartridges: what the information window shows
// and what a conversion writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cart/probe.h"
#include "common/key_code.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using mkimage::ImageRecipe;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

ImageRecipe Game(ImageRecipe r) {
  r.Name = "HIGHWAY HEROES";
  r.RomType = 2;
  r.RamSizeCode = 3;
  r.MakerHigh = 0x01;
  r.MakerLow = 0x08;
  r.Version = 1;
  return mkimage::WithTrueChecksum(r);
}

TEST(CartLayouts, TheInformationWindowReadsEachLayoutRight) {
  struct Case {
    const char* what;
    ImageRecipe recipe;
    std::vector<std::string> rows;  // interior rows 3..9
  } cases[] = {
      {"headerless HiROM",
       Game(mkimage::RealImage(CartMapping::HiROM, 8, false)),
       {" File Format: MGD/Binary", "    ROM Name: HIGHWAY HEROES", "   Version #: 1",
        "    Maker ID: Capcom USA (0108)", "    ROM Size: 8Mbit", "    ROM Type: ROM & Battery RAM",
        "    RAM Size: 64Kbit"}},
      {"a complete 24 Mbit image, headered",
       Game(mkimage::RealImage(CartMapping::LoROM, 24, true)),
       {" File Format: Super Magicom", "    ROM Name: HIGHWAY HEROES", "   Version #: 1",
        "    Maker ID: Capcom USA (0108)", "    ROM Size: 32Mbit",
        "    ROM Type: ROM & Battery RAM", "    RAM Size: 64Kbit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ASSERT_TRUE(mkimage::WriteImage("GAME.MGD", c.recipe));
    test::ToolkitFixture tk;
    tk.Console.Push({KeyRight, KeyEnter});  // from ".." to the image, and open the window
    const test::ProgramRun r = test::RunProgramOn(tk.Console);
    for (int row = 3; row <= 9; ++row)
      EXPECT_EQ(Trimmed(r.screen.Text(26, 64, 10 + row)), c.rows[static_cast<std::size_t>(row - 3)])
          << row << "\n"
          << r.screen.Dump();
  }
}

// Its first bank is empty, so bytes 17..32 are zero: still no copier header, and OK writes the
// SMC copy with a copier header in front of every byte of the image.
TEST(CartLayouts, AHeaderlessHiRomImageConvertsToSmcWithNothingStripped) {
  test::TempDir dir;
  const ImageRecipe recipe = Game(mkimage::RealImage(CartMapping::HiROM, 8, false));
  const std::vector<std::uint8_t> image = mkimage::ImageBytes(recipe);
  ASSERT_EQ(std::vector<std::uint8_t>(image.begin() + 17, image.begin() + 33),
            std::vector<std::uint8_t>(16, 0));
  ASSERT_TRUE(mkimage::WriteFile("HIGHWAY.MGD", image));

  test::ToolkitFixture tk;
  tk.Console.Push({KeyRight, 'C', KeyAlt('O')});
  test::RunProgramOn(tk.Console);

  std::vector<std::uint8_t> expected(512, 0);
  expected[0] = 0x80;  // 8 Mbit: 128 blocks of 8 KiB
  expected.insert(expected.end(), image.begin(), image.end());
  const std::vector<std::uint8_t> written = test::ReadBytes("HIGHWAY.SMC");
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);

  // Read back, the copy is the same cartridge behind a copier header.
  const ProbeResult copy = ProbeImage(
      FileEntry{"HIGHWAY.SMC", AttrArchive, 0, static_cast<std::int64_t>(written.size()), 1});
  ASSERT_TRUE(copy.IsImage());
  EXPECT_EQ(copy.Info.Format, FormatSuperMagicom);
  EXPECT_EQ(copy.Info.Mapping, CartMapping::HiROM);
  EXPECT_EQ(copy.Info.HeaderOffset, 512 + 0xFFC0);
  EXPECT_EQ(copy.Info.RomName.str(), "HIGHWAY HEROES");
}

}  // namespace
}  // namespace vornis
