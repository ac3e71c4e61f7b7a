#include "convert/convert_image.h"

#include <sys/stat.h>

#include <set>

#include "cart/cart_info.h"
#include "tests/convert/convert_fixture.h"
#include "ui/cp437.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis::convert_test {
namespace {

constexpr std::int64_t Mbit = 131072;

TEST_F(ConvertTest, WritesEachLayoutByteForByte) {
  struct Case {
    const char* label;
    std::int64_t size;  // copier header included
    bool headered;
    int mbit;
    ImageFormat from, to;
    int headerByte0;  // the Super Magicom header expected in front, or -1 for none
  };
  const Case cases[] = {
      {"strip to MGD", 8 * Mbit + 512, true, 8, FormatSuperMagicom, FormatMultiGameDoctor, -1},
      {"strip to ROM", 8 * Mbit + 512, true, 8, FormatSuperMagicom, FormatBinaryImage, -1},
      {"strip, last block short", Mbit + 512 + 1000, true, 1, FormatSuperMagicom, FormatBinaryImage,
       -1},
      {"header for 1 Mbit", Mbit, false, 1, FormatMultiGameDoctor, FormatSuperMagicom, 0x10},
      {"header for 4 Mbit", 4 * Mbit, false, 4, FormatMultiGameDoctor, FormatSuperMagicom, 0x40},
      {"header for 8 Mbit", 8 * Mbit, false, 8, FormatMultiGameDoctor, FormatSuperMagicom, 0x80},
      {"header for 16 Mbit", 16 * Mbit, false, 16, FormatMultiGameDoctor, FormatSuperMagicom, 0x00},
      {"header, last block short", Mbit + 3000, false, 1, FormatMultiGameDoctor, FormatSuperMagicom,
       0x10},
      {"plain copy", 4 * Mbit, false, 4, FormatMultiGameDoctor, FormatBinaryImage, -1},
      {"plain copy, last block short", 4 * Mbit + 100, false, 4, FormatMultiGameDoctor,
       FormatBinaryImage, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string source = c.headered ? "GAME.SMC" : "GAME.MGD";
    mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(c.mbit, c.headered);
    recipe.Size = c.size;
    const Bytes original = Image(source, recipe);
    CartInfo.RomSizeMbit = c.mbit;

    ConvertImage(source, c.from, c.to);

    const std::string target = std::string("GAME.") + FormatExtension(c.to);
    Bytes expected;
    if (c.headerByte0 >= 0) {
      expected.assign(512, 0);
      expected[0] = static_cast<std::uint8_t>(c.headerByte0);
    }
    expected.insert(expected.end(), original.begin() + (c.headered ? 512 : 0), original.end());
    EXPECT_EQ(ReadBytes(target), expected);
    EXPECT_EQ(ReadBytes(source), original);
    std::vector<std::string> names{source, target};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(), names) << "no temporary file left";
    std::filesystem::remove(source);
    std::filesystem::remove(target);
  }
}

TEST_F(ConvertTest, ReplacesAnExistingTargetWithANormalNewFile) {
  const Bytes original = Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
  ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", Bytes(70000, 0xEE)));
  ::chmod("GAME.MGD", 0600);

  ConvertImage("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);

  EXPECT_EQ(ReadBytes("GAME.MGD"), Bytes(original.begin() + 512, original.end()));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat("GAME.MGD", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(ConvertTest, ConvertsAReadOnlySource) {
  const Bytes original = Image("GAME.MGD", mkimage::ImageOfMbit(1, false));
  ::chmod("GAME.MGD", 0444);
  CartInfo.RomSizeMbit = 1;

  ConvertImage("GAME.MGD", FormatMultiGameDoctor, FormatSuperMagicom);

  EXPECT_EQ(ReadBytes("GAME.SMC").size(), original.size() + 512);
  EXPECT_EQ(ReadBytes("GAME.MGD"), original);
}

// A link at the target's name is replaced by the new file; what it led to is left alone,
// even when that is the source being read.
TEST_F(ConvertTest, ReplacesASymbolicLinkAtTheTargetWithoutFollowingIt) {
  for (const char* linkTo : {"ELSEWHERE", "GAME.SMC"}) {
    SCOPED_TRACE(linkTo);
    const Bytes original = Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
    ASSERT_TRUE(mkimage::WriteFile("ELSEWHERE", Bytes(100, 0x55)));
    std::filesystem::create_symlink(linkTo, "GAME.MGD");

    ConvertImage("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);

    EXPECT_FALSE(std::filesystem::is_symlink("GAME.MGD"));
    EXPECT_EQ(ReadBytes("GAME.MGD"), Bytes(original.begin() + 512, original.end()));
    EXPECT_EQ(ReadBytes("GAME.SMC"), original);
    EXPECT_EQ(ReadBytes("ELSEWHERE"), Bytes(100, 0x55));
    for (const char* name : {"GAME.SMC", "GAME.MGD", "ELSEWHERE"}) std::filesystem::remove(name);
  }
}

TEST_F(ConvertTest, ProgressBarMarksTheCellOfEachBlock) {
  const std::set<int> everyCell = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::set<int> oneMbit = {1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 20};
  struct Case {
    int mbit;
    ImageFormat from, to;
    std::set<int> marked;
  };
  const Case cases[] = {
      {1, FormatSuperMagicom, FormatMultiGameDoctor, oneMbit},
      {1, FormatSuperMagicom, FormatBinaryImage, oneMbit},
      {1, FormatMultiGameDoctor, FormatSuperMagicom, oneMbit},
      {1, FormatMultiGameDoctor, FormatBinaryImage, oneMbit},
      {2, FormatSuperMagicom, FormatMultiGameDoctor, everyCell},
      {2, FormatMultiGameDoctor, FormatSuperMagicom, everyCell},
      {2, FormatMultiGameDoctor, FormatBinaryImage, everyCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mbit << " Mbit, " << int{c.from} << " to " << int{c.to});
    const bool headered = c.from == FormatSuperMagicom;
    const std::string source = headered ? "GAME.SMC" : "GAME.MGD";
    Image(source, mkimage::ImageOfMbit(c.mbit, headered));
    CartInfo.RomSizeMbit = c.mbit;
    // The dialog's body colours, which the bar must take on rather than set.
    ScreenWriter::FillWholeScreen(0x4E, ' ');
    const Screen before = Toolkit::TheScreen();
    const int presentsBefore = toolkit_.Console.Presents();

    ConvertImage(source, c.from, c.to);

    const Screen& after = Toolkit::TheScreen();
    EXPECT_EQ(after.Text(20, 31, 12), "Processing: ");
    std::set<int> marked;
    for (int cell = 0; cell <= 20; ++cell) {
      const char32_t ch = after.At(32 + cell, 12).Ch;
      if (ch == Cp437Glyph(0xB2)) {
        marked.insert(cell);
      } else {
        EXPECT_EQ(ch, Cp437Glyph(0xB0)) << "cell " << cell;
      }
    }
    EXPECT_EQ(marked, c.marked);
    for (int y = 1; y <= ScreenHeight; ++y) {
      for (int x = 1; x <= ScreenWidth; ++x) {
        EXPECT_EQ(after.At(x, y).Attr, before.At(x, y).Attr) << x << "," << y;
        if (y != 12 || x < 20 || x > 52) {
          EXPECT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
        }
      }
    }
    // One pass per block of 8192 bytes and one that finds the end, each shown as it is made.
    EXPECT_GE(toolkit_.Console.Presents() - presentsBefore, c.mbit * 16 + 1);
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

TEST_F(ConvertTest, KeysTypedDuringTheCopyAreDropped) {
  Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
  toolkit_.Console.PushTogether({'x', 'y', 13});
  ASSERT_TRUE(toolkit_.Console.WaitForKey(0));  // they have reached the program's input

  ConvertImage("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);

  EXPECT_EQ(toolkit_.Console.Flushes(), 1);
  EXPECT_EQ(toolkit_.Console.Pending(), 0u);
}

}  // namespace
}  // namespace vornis::convert_test
