#include "shell/info_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/display_adapter.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using mkimage::ImageRecipe;

// Interior row r (1..10) of the window, as text.
std::string Row(const Screen& s, int r) {
  return s.Text(26, 64, 10 + r);
}

FileEntry EntryFor(const std::string& name, std::int64_t size) {
  return FileEntry{name, AttrArchive, 0, size, 1};
}

// Opens the window on a file and returns the screen as it stood while the window waited.
Screen InfoScreen(test::ScriptedConsole& console, const FileEntry& entry) {
  Screen during;
  console.OnWait = [&] { during = Toolkit::TheScreen(); };
  console.Push('x');
  ShowInfo(entry);
  console.OnWait = nullptr;
  return during;
}

struct InfoCase {
  const char* what;
  ImageRecipe recipe;
  std::vector<std::string> rows;  // interior rows 3..9 as they must read (trailing blanks cut)
};

ImageRecipe Recipe(std::int64_t size, bool header, std::uint8_t type, std::uint8_t rom,
                   std::uint8_t ram, std::uint8_t mh, std::uint8_t ml, std::uint8_t version,
                   const char* name = "SUPER GAME") {
  ImageRecipe s;
  s.Size = size;
  s.CopierHeader = header;
  s.RomType = type;
  s.RomSizeCode = rom;
  s.RamSizeCode = ram;
  s.MakerHigh = mh;
  s.MakerLow = ml;
  s.Version = version;
  s.Name = name;
  return s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(InfoWindow, RowsFollowWhatTheProbeFinds) {
  const InfoCase cases[] = {
      {"type 0 has no RAM line",
       Recipe(1048576 + 512, true, 0, 10, 3, 0x00, 0xA4, 0),
       {" File Format: Super Magicom", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Konami (00A4)", "    ROM Size: 8Mbit", "    ROM Type: ROM only", ""}},
      {"type 1 shows its RAM",
       Recipe(1048576, false, 1, 10, 3, 0x01, 0x08, 2),
       {" File Format: MGD/Binary", "    ROM Name: SUPER GAME", "   Version #: 2",
        "    Maker ID: Capcom USA (0108)", "    ROM Size: 8Mbit", "    ROM Type: ROM & RAM",
        "    RAM Size: 64Kbit"}},
      {"type 3 is unknown and still shows RAM",
       Recipe(1048576, false, 3, 10, 5, 0x80, 0x01, 1),
       {" File Format: MGD/Binary", "    ROM Name: SUPER GAME", "   Version #: 1",
        "    Maker ID: Unknown Maker (8001)", "    ROM Size: 8Mbit", "    ROM Type: UNKNOWN!",
        "    RAM Size: 256Kbit"}},
      {"a whole 16-Mbit image has no warning",
       Recipe(2097152 + 512, true, 2, 11, 3, 0x00, 0x00, 0),
       {" File Format: Super Magicom", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Unknown Maker (0000)", "    ROM Size: 16Mbit",
        "    ROM Type: ROM & Battery RAM", "    RAM Size: 64Kbit"}},
      {"the first half of a split 16-Mbit image is flagged",
       Recipe(1048576 + 512, true, 0, 11, 0, 0x00, 0x01, 0),
       {" File Format: Super Magicom", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: 16Mbit (Split file?)",
        "    ROM Type: ROM only", ""}},
      {"more data than the header says is flagged too",
       Recipe(1048576, false, 0, 9, 0, 0x00, 0x01, 0),
       {" File Format: MGD/Binary", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: 4Mbit  (Split file?)",
        "    ROM Type: ROM only", ""}},
      // 4.5 Mbit after the header: M is truncated to 4, half of 8.
      {"a headered part that is not whole megabits",
       Recipe(4 * 131072 + 65536 + 512, true, 0, 10, 0, 0x00, 0x01, 0),
       {" File Format: Super Magicom", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: 8Mbit  (Split file?)",
        "    ROM Type: ROM only", ""}},
      {"a complete 24 Mbit image is not split",
       Recipe(24 * 131072 + 512, true, 0, 12, 0, 0x00, 0x01, 0),
       {" File Format: Super Magicom", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: 32Mbit", "    ROM Type: ROM only", ""}},
      {"the largest real size, 64 Mbit: the warning at column 22, as designed",
       Recipe(32768, false, 0, 13, 0, 0x00, 0x01, 0),
       {" File Format: MGD/Binary", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: 64Mbit (Split file?)",
        "    ROM Type: ROM only", ""}},
      {"a code that is no size: shown as the code, no warning",
       Recipe(32768, false, 0, 7 + 20, 0, 0x00, 0x01, 0),
       {" File Format: MGD/Binary", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: code 0x1B (not a size)",
        "    ROM Type: ROM only", ""}},
      {"a RAM code that is no size",
       Recipe(32768, false, 1, 7, 0x56, 0x00, 0x01, 0),
       {" File Format: MGD/Binary", "    ROM Name: SUPER GAME", "   Version #: 0",
        "    Maker ID: Nintendo (0001)", "    ROM Size: 1Mbit  (Split file?)",
        "    ROM Type: ROM & RAM", "    RAM Size: code 0x56 (not a size)"}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::ToolkitFixture tk;
    ASSERT_TRUE(mkimage::WriteImage("GAME.SMC", c.recipe));
    const Screen s = InfoScreen(tk.Console, EntryFor("GAME.SMC", c.recipe.Size));
    EXPECT_EQ(Trimmed(Row(s, 1)), "   File Name: GAME.SMC");
    EXPECT_EQ(Trimmed(Row(s, 2)), "   File Size: " + std::to_string(c.recipe.Size) + " bytes");
    for (int r = 3; r <= 9; ++r)
      EXPECT_EQ(Trimmed(Row(s, r)), c.rows[static_cast<std::size_t>(r - 3)]) << r;
  }
}

TEST(InfoWindow, NameAndMakerAsTheCartridgeMeansThem) {
  struct Case {
    const char* what;
    ImageRecipe recipe;
    const char* name;
    const char* maker;
  };
  // A HiROM title of all 21 characters: the map-mode byte after it ("!") is no part of it.
  ImageRecipe hirom = mkimage::RealImage(CartMapping::HiROM, 8, false);
  hirom.Name = "HBLANK VRAM MDMA TEST";
  ImageRecipe fast = mkimage::RealImage(CartMapping::LoROM, 8, true);
  fast.Name = "FASTROM TITLE OF 21 C";
  fast.Layout->MapMode = 0x30;
  const Case cases[] = {
      {"HiROM title of 21 characters", mkimage::WithTrueChecksum(hirom),
       "    ROM Name: HBLANK VRAM MDMA TEST", "    Maker ID: Nintendo (0001)"},
      {"FastROM title of 21 characters", mkimage::WithTrueChecksum(fast),
       "    ROM Name: FASTROM TITLE OF 21 C", "    Maker ID: Nintendo (0001)"},
      {"katakana title, other bytes in code page 437",
       Recipe(1048576, false, 0, 10, 0, 0x00, 0x01, 0, "\xBF\xC0\xC1\xC2 \xA0\xE0\xA1\xDF"),
       "    ROM Name: \uFF7F\uFF80\uFF81\uFF82 \u00E1\u03B1\uFF61\uFF9F",
       "    Maker ID: Nintendo (0001)"},
      {"a blank maker field", Recipe(1048576, false, 0, 10, 0, 0x00, 0x00, 0),
       "    ROM Name: SUPER GAME", "    Maker ID: Unknown Maker (0000)"},
      {"licensee 01 in the USA", Recipe(1048576, false, 0, 10, 0, 0x01, 0x01, 0),
       "    ROM Name: SUPER GAME", "    Maker ID: Nintendo (0101)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::ToolkitFixture tk;
    ASSERT_TRUE(mkimage::WriteImage("GAME.SFC", c.recipe));
    const Screen s = InfoScreen(tk.Console, EntryFor("GAME.SFC", c.recipe.Size));
    EXPECT_EQ(Trimmed(Row(s, 4)), c.name);
    EXPECT_EQ(Trimmed(Row(s, 6)), c.maker);
  }
}

TEST(InfoWindow, NotAnImageShowsTheFormatLineOnly) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  mkimage::WriteFile("NOTES.TXT", std::vector<std::uint8_t>(1000, 'a'));
  const Screen s = InfoScreen(tk.Console, EntryFor("NOTES.TXT", 1000));
  EXPECT_EQ(test::Region(s, 26, 11, 64, 20),
            "   File Name: NOTES.TXT                \n"
            "   File Size: 1000 bytes               \n"
            " File Format: Not an image             \n"
            "                                       \n"
            "                                       \n"
            "                                       \n"
            "                                       \n"
            "                                       \n"
            "                                       \n"
            "      Press any key to continue        \n");
}

TEST(InfoWindow, FrameTitleAndColours) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(15, 0xB1);
  mkimage::WriteImage("GAME.SMC", mkimage::ImageOfMbit(8, true));
  const Screen s = InfoScreen(tk.Console, EntryFor("GAME.SMC", 1048576 + 512));
  // The frame at columns 25-65, rows 10-21, with its close icon and title; the shade around it.
  EXPECT_EQ(test::Region(s, 24, 9, 66, 11),
            "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n"
            "▒╓─[■]─────────GAME.SMC Info─────────────╖▒\n"
            "▒║   File Name: GAME.SMC                 ║▒\n");
  EXPECT_EQ(test::Region(s, 24, 19, 66, 22),
            "▒║                                       ║▒\n"
            "▒║      Press any key to continue        ║▒\n"
            "▒╙───────────────────────────────────────╜▒\n"
            "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n");
  EXPECT_EQ(s.At(25, 10).Attr, 0x5E);
  EXPECT_EQ(s.At(28, 10).Attr, 0x5A);
  EXPECT_EQ(s.At(39, 10).Attr, 0x59);
  EXPECT_EQ(s.At(26, 11).Attr, 0x5F);
  EXPECT_EQ(s.At(40, 13).Attr, 0x5F);  // lines take the interior's colour
  EXPECT_EQ(s.At(31, 20).Attr, 0x70);  // the prompt
  EXPECT_EQ(s.At(30, 20).Attr, 0x5F);
  EXPECT_FALSE(s.CursorVisible);
}

// Long names keep their beginning and their end, in the title and on the File Name line, and
// the title keeps off the close icon.
TEST(InfoWindow, LongNamesAreShortenedInTheMiddleAndTheTitleLeavesTheIcon) {
  struct Case {
    const char* name;
    const char* top;  // the top edge and the File Name line, columns 25-65
  };
  const Case cases[] = {
      // The title fits the edge but, centred, would reach the icon: it moves beside it.
      {"Super Mario World (USA).sfc",
       "╓─[■]─Super Mario World (USA).sfc Info──╖\n"
       "║   File Name: Super Mario…rld (USA).sfc║\n"},
      // Too long for the edge beside the icon: the name gives way in its middle.
      {"Final Fantasy III (USA) (Rev 1) (Virtual Console) [!].smc",
       "╓─[■]Final Fantasy …onsole) [!].smc Info╖\n"
       "║   File Name: Final Fanta…sole) [!].smc║\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::ToolkitFixture tk;
    mkimage::WriteFile(c.name, std::vector<std::uint8_t>(1000, 'a'));
    const Screen s = InfoScreen(tk.Console, EntryFor(c.name, 1000));
    EXPECT_EQ(test::Region(s, 25, 10, 65, 11), c.top);
    EXPECT_EQ(s.At(28, 10).Attr, 0x5A);  // the icon keeps its colour
    EXPECT_EQ(s.At(40, 10).Attr, 0x59);
  }
}

TEST(InfoWindow, MonochromeIsBlackOnGreyThroughout) {
  test::TempDir dir;
  test::ToolkitFixture tk(false);
  DisplayAdapter::SetMonochromeMode(true);
  RestoreLookDefaults();
  mkimage::WriteFile("X", std::vector<std::uint8_t>(10, 0));
  const Screen s = InfoScreen(tk.Console, EntryFor("X", 10));
  for (int x = 25; x <= 65; ++x) EXPECT_EQ(s.At(x, 10).Attr, 0x70) << x;
  EXPECT_EQ(s.At(30, 15).Attr, 0x70);
}

TEST(InfoWindow, ScreenComesBackAndKeysTypedAheadAreDropped) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(15, 0xB1);
  ScreenWriter::WriteTextAt(30, 15, 0x1F, "under the window");
  const Screen before = Toolkit::TheScreen();
  mkimage::WriteImage("GAME.SMC", mkimage::ImageOfMbit(8, true));
  tk.Console.PushTogether({'x', 'y', KeyEnter});
  ShowInfo(EntryFor("GAME.SMC", 1048576 + 512));
  EXPECT_EQ(tk.Console.Pending(), 0u);
  Screen after = Toolkit::TheScreen();
  EXPECT_TRUE(after.CursorVisible);
  EXPECT_EQ(after.CursorX, 1);
  EXPECT_EQ(after.CursorY, 1);
  after.CursorVisible = before.CursorVisible;
  EXPECT_TRUE(test::SameScreen(before, after));
}

TEST(InfoWindow, TheCloseIconOrAClickOutsideClosesItOtherClicksAndTheWheelDoNot) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  mkimage::WriteImage("GAME.SMC", mkimage::ImageOfMbit(8, true));
  // The window spans columns 25-65, rows 10-21; its icon [■] stands at columns 27-29 of row 10.
  struct Case {
    const char* what;
    MouseEvent click;
    bool closes;
  };
  const Case cases[] = {
      {"the close icon", {MouseAction::Press, 1, 28, 10}, true},
      {"the icon's bracket", {MouseAction::Press, 1, 27, 10}, true},
      {"outside, left of it", {MouseAction::Press, 1, 24, 15}, true},
      {"outside, below it", {MouseAction::Press, 3, 40, 22}, true},
      {"inside", {MouseAction::Press, 1, 40, 15}, false},
      {"the frame beside the icon", {MouseAction::Press, 1, 31, 10}, false},
      {"the wheel outside", {MouseAction::WheelDown, 1, 5, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tk.Console.PushMouse(c.click);
    if (!c.closes) tk.Console.Push('x');
    ShowInfo(EntryFor("GAME.SMC", 1048576 + 512));
    EXPECT_EQ(tk.Console.Pending(), 0u);
  }
}

TEST(InfoWindow, EntriesThatAreNoFilesAreNotImages) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  std::filesystem::create_directory("SUBDIR");
  const FileEntry entries[] = {FileEntry{"SUBDIR", AttrDirectory, 0, 4096, 1},
                               FileEntry{"..", AttrDirectory, 0, 0, 2}, NoFilesPlaceholder()};
  for (const FileEntry& e : entries) {
    const Screen s = InfoScreen(tk.Console, e);
    EXPECT_EQ(Trimmed(Row(s, 3)), " File Format: Not an image") << e.Name;
  }
}

}  // namespace
}  // namespace vornis
