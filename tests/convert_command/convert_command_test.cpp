#include "convert_command/convert_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/file_browser.h"
#include "cart/cart_info.h"
#include "shell/convert_key.h"
#include "shell/main_screen.h"
#include "shell/screen_probe.h"
#include "tests/convert_command/convert_boxes_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

namespace fs = std::filesystem;

using convert_test::BoxCursorX;
using convert_test::BoxCursorY;
using convert_test::ErrorBoxText;
using convert_test::NotAnImageBox;
using test::ReadBytes;

const std::string Mark = "(\u2219)";

// The mark of the From group's lines, and the first blank of the dialog's title.
constexpr int FromMarkX = 14;
constexpr int TitleX = 31;

// The conversion command on one entry, the main screen's browser under it, with the scripted
// keys. Returns the screen at the last wait (or after the command when it returned).
class ConvertCommandTest : public ::testing::Test {
 protected:
  explicit ConvertCommandTest(bool colour = true) : tk(colour) {}

  void SetUp() override {
    header = mkimage::ImageOfMbit(8, true);
    headerless = mkimage::ImageOfMbit(4, false);
    mkimage::WriteImage("GAME.SMC", header);
    mkimage::WriteImage("PLAIN.BIN", headerless);
    mkimage::WriteFile("NOTES.TXT", std::vector<std::uint8_t>(1000, 'n'));
    fs::create_directory("SUBDIR");
    if (!DisplayAdapter::IsColourDisplay()) {
      DisplayAdapter::SetMonochromeMode(true);
      RestoreLookDefaults();
    }
    ScreenWriter::FillWholeScreen(15, 0xB1);
    browser.Create();
    browser.LoadDirectory("*.*", AttrAll);
    browser.PlaceWindow(1, 2, 80, 23, FrameStyle::Double);
  }

  // Runs the command; true when it returned, false when it still waited for keys.
  bool Command(const FileEntry& e) {
    try {
      EXPECT_FALSE(ConvertKey(e, browser));
      shown = Toolkit::TheScreen();
      return true;
    } catch (const test::ScriptExhausted&) {
      shown = tk.Console.Presented();
      return false;
    }
  }

  static FileEntry File(const std::string& name, std::uint8_t attr = AttrArchive) {
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(fs::file_size(name, ec));
    return FileEntry{name, attr, 0, ec ? 0 : size, 1};
  }

  std::string Row(int y, int x1 = 1, int x2 = 80) const { return shown.Text(x1, x2, y); }

  test::TempDir dir;
  test::ToolkitFixture tk;
  FileBrowser browser;
  mkimage::ImageRecipe header, headerless;
  Screen shown;
};

TEST_F(ConvertCommandTest, EntriesThatCannotBeImagesGetTheErrorBoxWithoutAProbe) {
  const FileEntry entries[] = {File("SUBDIR", AttrDirectory),
                               FileEntry{"..", AttrDirectory, 0, 0, 1}, File("GAME.SMC", 0x22),
                               File("GAME.SMC", AttrSystem), NoFilesPlaceholder()};
  for (const FileEntry& e : entries) {
    SCOPED_TRACE(e.Name + " attr " + std::to_string(e.Attr));
    CartInfo.FormatName = "untouched";
    EXPECT_FALSE(Command(e));
    EXPECT_EQ(ErrorBoxText(shown), NotAnImageBox);
    EXPECT_EQ(CartInfo.FormatName, "untouched");
  }
}

TEST_F(ConvertCommandTest, ANonImageGetsTheErrorBoxAndOorOClosesIt) {
  for (KeyCode close : {KeyCode{'O'}, KeyCode{'o'}}) {
    EXPECT_FALSE(Command(File("NOTES.TXT")));
    EXPECT_EQ(ErrorBoxText(shown), NotAnImageBox);
    EXPECT_EQ(shown.CursorX, BoxCursorX);
    EXPECT_EQ(shown.CursorY, BoxCursorY);
    EXPECT_EQ(CartInfo.FormatName, "Not an image");
    tk.Console.Push(close);
    EXPECT_TRUE(Command(File("NOTES.TXT")));
    // Back to the bare background, cursor at the top left.
    EXPECT_EQ(shown.At(40, 10).Ch, Cp437Glyph(0xB1));
    EXPECT_EQ(shown.At(40, 10).Attr, 0x0F);
    EXPECT_EQ(shown.CursorX, 1);
    EXPECT_EQ(shown.CursorY, 1);
  }
}

TEST_F(ConvertCommandTest, DialogOpensOnTheDetectedFormats) {
  EXPECT_FALSE(Command(File("GAME.SMC")));
  EXPECT_EQ(test::Region(shown, 10, 5, 70, 14),
            "╔════════════════════ Convert: GAME.SMC═════════════════════╗\n"
            "║                                                           ║\n"
            "║  Convert From:          Convert To:                       ║\n"
            "║  (∙) Super Magicom      ( ) Super Magicom          OK     ║\n"
            "║  ( ) Multi Game Doctor  (∙) Multi Game Doctor             ║\n"
            "║  ( ) Binary Image       ( ) Binary Image         Cancel   ║\n"
            "║                                                           ║\n"
            "║                                                           ║\n"
            "║       Alt+M: more layouts (SWC, FIG, GD3, UFO, SFC)       ║\n"
            "╚═══════════════════════════════════════════════════════════╝\n");
  EXPECT_EQ(Row(24, 19, 60), "Press TAB to switch fields, or ESC to quit");
  // The focus on From, the cursor in its chosen line's mark.
  EXPECT_TRUE(shown.CursorVisible);
  EXPECT_EQ(shown.CursorX, FromMarkX);
  EXPECT_EQ(shown.CursorY, 8);

  EXPECT_FALSE(Command(File("PLAIN.BIN")));
  EXPECT_EQ(test::Region(shown, 13, 8, 56, 10),
            "( ) Super Magicom      (∙) Super Magicom    \n"
            "(∙) Multi Game Doctor  ( ) Multi Game Doctor\n"
            "( ) Binary Image       ( ) Binary Image     \n");
  EXPECT_EQ(shown.CursorX, FromMarkX);
  EXPECT_EQ(shown.CursorY, 9);
}

TEST_F(ConvertCommandTest, DialogCellsInColour) {
  Command(File("GAME.SMC"));
  EXPECT_EQ(shown.At(10, 5).Ch, Cp437Glyph(0xC9));
  EXPECT_EQ(shown.At(70, 14).Ch, Cp437Glyph(0xBC));
  EXPECT_EQ(shown.At(10, 5).Attr, 0x4C);
  EXPECT_EQ(shown.At(70, 10).Attr, 0x4C);
  EXPECT_EQ(shown.At(11, 12).Attr, 0x4E);
  // The title and the blank before it in the title's colour.
  ASSERT_EQ(Row(5, TitleX, TitleX + 17), " Convert: GAME.SMC");
  EXPECT_EQ(shown.At(TitleX, 5).Attr, 0x4F);
  EXPECT_EQ(shown.At(TitleX + 1, 5).Attr, 0x4F);
  EXPECT_EQ(shown.At(19, 24).Attr, 0x4F);
  EXPECT_EQ(shown.At(40, 20).Ch, Cp437Glyph(0xB1));
  EXPECT_EQ(shown.At(40, 20).Attr, 0x0F);
}

class MonochromeConvertCommand : public ConvertCommandTest {
 protected:
  MonochromeConvertCommand() : ConvertCommandTest(false) {}
};

TEST_F(MonochromeConvertCommand, DialogCells) {
  Command(File("GAME.SMC"));
  EXPECT_EQ(shown.At(10, 5).Attr, 0x0F);
  EXPECT_EQ(shown.At(11, 12).Attr, 0x0F);
  ASSERT_EQ(Row(5, TitleX, TitleX + 17), " Convert: GAME.SMC");
  EXPECT_EQ(shown.At(TitleX + 1, 5).Attr, 0x0F);
  EXPECT_EQ(shown.At(19, 24).Attr, 0x0F);
}

TEST_F(ConvertCommandTest, EachWayOfConfirmingConvertsAHeaderedImage) {
  const std::vector<std::vector<KeyCode>> ways = {
      {KeyAlt('O')}, {KeyF10}, {KeyTab, KeyTab, KeyEnter}};
  std::vector<std::uint8_t> expected = mkimage::ImageBytes(header);
  expected.erase(expected.begin(), expected.begin() + 512);
  for (const auto& keys : ways) {
    fs::remove("GAME.MGD");
    for (KeyCode k : keys) tk.Console.Push(k);
    EXPECT_TRUE(Command(File("GAME.SMC")));
    EXPECT_EQ(ReadBytes("GAME.MGD"), expected);
  }
}

TEST_F(ConvertCommandTest, ClicksChooseTheLayoutAndPressOkOrCancel) {
  auto click = [](int x, int y) { return MouseEvent{MouseAction::Press, 1, x, y, false}; };
  // Convert To: Binary Image, then OK.
  tk.Console.PushMouse(click(40, 10));
  tk.Console.PushMouse(click(63, 8));
  EXPECT_TRUE(Command(File("GAME.SMC")));
  EXPECT_TRUE(fs::exists("GAME.ROM"));
  // Cancel; a click on the frame or beside the buttons does nothing before it.
  tk.Console.PushMouse(click(10, 8));
  tk.Console.PushMouse(click(59, 8));
  tk.Console.PushMouse(click(61, 10));
  EXPECT_TRUE(Command(File("PLAIN.BIN")));
  EXPECT_FALSE(fs::exists("PLAIN.SMC"));
  EXPECT_EQ(tk.Console.Pending(), 0u);
}

// Alt+M shows the other copiers' layouts in place of the To group (and takes them away again);
// a file in another copier's layout opens on the nearest of the three, its layout named.
TEST_F(ConvertCommandTest, TheSecondPageOffersTheOtherLayouts) {
  const std::vector<std::uint8_t> plain =
      mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 8, false));
  mkimage::WriteFile(
      "DOCTOR.GD3", mkimage::CopierFileOf(
                        plain, mkimage::CopierRecipe{mkimage::Copier::GameDoctor, true, 0, false}));
  tk.Console.Push(KeyAlt('M'));
  EXPECT_FALSE(Command(File("DOCTOR.GD3")));
  EXPECT_EQ(test::Region(shown, 10, 5, 70, 14),
            "╔═══════════════════ Convert: DOCTOR.GD3════════════════════╗\n"
            "║                                                           ║\n"
            "║  Convert From:          Convert To:                       ║\n"
            "║  (∙) Super Magicom      (∙) Super Wild Card        OK     ║\n"
            "║  ( ) Multi Game Doctor  ( ) Pro Fighter                   ║\n"
            "║  ( ) Binary Image       ( ) Game Doctor SF3      Cancel   ║\n"
            "║    (Game Doctor SF3)    ( ) Super UFO                     ║\n"
            "║                         ( ) Headerless SFC                ║\n"
            "║             Alt+M: back to the three layouts              ║\n"
            "╚═══════════════════════════════════════════════════════════╝\n");
  // The focus on the new group.
  EXPECT_EQ(shown.CursorX, 37);
  EXPECT_EQ(shown.CursorY, 8);

  // Its own layout is no choice; the Super UFO is, and the copy is a Super UFO file of the
  // same image.
  tk.Console.Push({KeyAlt('M'), KeyDown, KeyDown, KeySpace, KeyAlt('O')});
  EXPECT_FALSE(Command(File("DOCTOR.GD3")));
  EXPECT_FALSE(fs::exists("DOCTOR.GD3.UFO"));
  EXPECT_FALSE(fs::exists("DOCTOR.UFO"));
  tk.Console.Push({KeyAlt('M'), KeyDown, KeyDown, KeyDown, KeySpace, KeyAlt('O')});
  EXPECT_TRUE(Command(File("DOCTOR.GD3")));
  EXPECT_EQ(ReadBytes("DOCTOR.UFO"),
            mkimage::CopierFileOf(
                plain, mkimage::CopierRecipe{mkimage::Copier::SuperUfo, true, 0, false}));

  // Alt+M twice: the design's group again, and its Multi Game Doctor a plain image.
  tk.Console.Push({KeyAlt('M'), KeyAlt('M'), KeyAlt('O')});
  EXPECT_TRUE(Command(File("DOCTOR.GD3")));
  EXPECT_EQ(ReadBytes("DOCTOR.MGD"), plain);
}

TEST_F(ConvertCommandTest, AHeaderlessImageGetsItsHeader) {
  tk.Console.Push(KeyAlt('O'));
  EXPECT_TRUE(Command(File("PLAIN.BIN")));
  const std::vector<std::uint8_t> out = ReadBytes("PLAIN.SMC");
  ASSERT_EQ(out.size(), static_cast<std::size_t>(headerless.Size + 512));
  EXPECT_EQ(out[0], 0x40);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 512, out.end()),
            mkimage::ImageBytes(headerless));
}

TEST_F(ConvertCommandTest, AnInvalidPairIsIgnoredUntilCorrected) {
  // From moved to Multi Game Doctor (Down, Space), then OK: nothing happens.
  tk.Console.Push({KeyDown, KeySpace, KeyAlt('O')});
  EXPECT_FALSE(Command(File("GAME.SMC")));
  EXPECT_FALSE(fs::exists("GAME.MGD"));
  EXPECT_EQ(Row(9, 13, 33), Mark + " Multi Game Doctor");
  // The form waits again with the focus where it was: the From group, on the line chosen.
  EXPECT_EQ(shown.CursorX, FromMarkX);
  EXPECT_EQ(shown.CursorY, 9);
  // To on the source's own format is invalid as well, with either way of confirming: the dialog
  // simply waits again, no copy is tried and no box comes up.
  for (const KeyCode ok : {KeyCode{KeyF10}, KeyAlt('O')}) {
    tk.Console.Push({KeyTab, KeyUp, KeySpace, ok});
    EXPECT_FALSE(Command(File("GAME.SMC")));
    EXPECT_FALSE(fs::exists("GAME.MGD"));
    EXPECT_TRUE(fs::exists("GAME.SMC"));
    EXPECT_NE(Row(5).find(" Convert: GAME.SMC"), std::string::npos) << shown.Dump();
    EXPECT_EQ(shown.Dump().find(" Convert Error: "), std::string::npos) << shown.Dump();
    EXPECT_EQ(Row(8, 36, 52), Mark + " Super Magicom") << shown.Dump();
  }
  // In one dialog: an invalid OK, then From put back and OK again converts.
  tk.Console.Push({KeyDown, KeySpace, KeyAlt('O'), KeyUp, KeySpace, KeyAlt('O')});
  EXPECT_TRUE(Command(File("GAME.SMC")));
  EXPECT_TRUE(fs::exists("GAME.MGD"));
}

// An invalid pair is ignored without a word, while a valid pair whose target would be the
// source itself gets the refusal box: a headerless image under the copier's extension.
TEST_F(ConvertCommandTest, AnInvalidPairIsToldApartFromTheSameNameRefusal) {
  ASSERT_TRUE(mkimage::WriteImage("X.SMC", headerless));
  const auto original = ReadBytes("X.SMC");
  const std::string refusal = "This image already has the";

  tk.Console.Push({KeyDown, KeySpace, KeyAlt('O')});  // From on Binary Image
  EXPECT_FALSE(Command(File("X.SMC")));
  EXPECT_EQ(shown.Dump().find(refusal), std::string::npos) << shown.Dump();
  EXPECT_NE(Row(5).find(" Convert: X.SMC"), std::string::npos) << "the dialog waits again";
  EXPECT_EQ(Row(10, 13, 28), Mark + " Binary Image");

  tk.Console.Push(KeyAlt('O'));  // Multi Game Doctor to Super Magicom, as preselected
  EXPECT_FALSE(Command(File("X.SMC")));
  EXPECT_NE(shown.Dump().find(refusal), std::string::npos) << shown.Dump();

  tk.Console.Push({KeyAlt('O'), KeyEnter});
  EXPECT_TRUE(Command(File("X.SMC")));
  EXPECT_EQ(ReadBytes("X.SMC"), original);
}

TEST_F(ConvertCommandTest, CancelInEveryFormNeverConverts) {
  const std::vector<std::vector<KeyCode>> ways = {
      {KeyEsc}, {KeyAlt('C')}, {KeyShiftTab, KeyEnter}, {KeyDown, KeySpace, KeyEsc}};
  for (const auto& keys : ways) {
    for (KeyCode k : keys) tk.Console.Push(k);
    EXPECT_TRUE(Command(File("GAME.SMC")));
    EXPECT_FALSE(fs::exists("GAME.MGD"));
  }
}

TEST_F(ConvertCommandTest, PlainOIsNotOk) {
  tk.Console.Push({'O', 'o'});
  EXPECT_FALSE(Command(File("GAME.SMC")));
  EXPECT_FALSE(fs::exists("GAME.MGD"));
}

TEST_F(ConvertCommandTest, TabWrapsFromCancelToFromAndShiftTabBack) {
  tk.Console.Push({KeyTab, KeyTab, KeyTab, KeyTab});  // To, OK, Cancel, From
  Command(File("GAME.SMC"));
  EXPECT_EQ(shown.CursorX, FromMarkX);
  EXPECT_EQ(shown.CursorY, 8);
  tk.Console.Push(KeyShiftTab);  // From back to Cancel, the cursor on its hot key
  Command(File("GAME.SMC"));
  EXPECT_EQ(shown.CursorX, 61);
  EXPECT_EQ(shown.CursorY, 10);
}

// A file that has the target's name is replaced only after the user says so; the question
// names it with its size and date, and Cancel, the default, leaves it as it was.
class ReplaceQuestionTest : public ConvertCommandTest {
 protected:
  void SetUp() override {
    ConvertCommandTest::SetUp();
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", unrelated));
    // 2027-01-05 01:26:40 UTC
    const timespec times[2] = {{1799112400, 0}, {1799112400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "GAME.MGD", times, 0), 0);
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
  const std::vector<std::uint8_t> unrelated = std::vector<std::uint8_t>(18, 'u');
};

TEST_F(ReplaceQuestionTest, NamesTheFileWithItsSizeAndDateAndFocusesCancel) {
  tk.Console.Push(KeyAlt('O'));
  EXPECT_FALSE(Command(File("GAME.SMC")));
  EXPECT_EQ(test::Region(shown, 23, 7, 55, 16),
            "┌──────── Replace File: ────────┐\n"
            "│                               │\n"
            "│ GAME.MGD already exists:      │\n"
            "│ 18 bytes, 2027-01-05 01:26    │\n"
            "│                               │\n"
            "│ Replace it with the new copy? │\n"
            "│                               │\n"
            "│     Replace ▄    Cancel ▄     │\n"
            "│     ▀▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀     │\n"
            "└───────────────────────────────┘\n");
  // The cursor on Cancel's hot key: Enter would cancel.
  EXPECT_EQ(shown.At(shown.CursorX, shown.CursorY).Ch, U'C');
  EXPECT_EQ(shown.At(shown.CursorX, shown.CursorY).Attr, CurrentLook().ButtonFocusedHotKey);
  EXPECT_EQ(ReadBytes("GAME.MGD"), unrelated);
}

TEST_F(ReplaceQuestionTest, OnlyReplaceWritesTheCopy) {
  std::vector<std::uint8_t> copy = mkimage::ImageBytes(header);
  copy.erase(copy.begin(), copy.begin() + 512);
  const struct {
    std::vector<KeyCode> keys;
    bool replaced;
  } cases[] = {
      {{KeyEnter}, false},
      {{KeyEsc}, false},
      {{'c'}, false},
      {{KeyTab, KeyTab, KeyEnter}, false},
      {{'r'}, true},
      {{'R'}, true},
      {{KeyShiftTab, KeyEnter}, true},
      {{KeyLeft, KeyEnter}, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", unrelated));
    tk.Console.Push(KeyAlt('O'));
    for (KeyCode k : c.keys) tk.Console.Push(k);
    EXPECT_TRUE(Command(File("GAME.SMC"))) << c.keys.front();
    EXPECT_EQ(ReadBytes("GAME.MGD"), c.replaced ? copy : unrelated) << c.keys.front();
    EXPECT_EQ(tk.Console.Pending(), 0u);
  }
}

// A folder of the target's name cannot be replaced by a copy: said so, and nothing written;
// before, Replace ended the program with the rename's error.
TEST_F(ReplaceQuestionTest, AFolderOfTheTargetsNameIsNoFileToReplace) {
  fs::remove("GAME.MGD");
  fs::create_directory("GAME.MGD");
  tk.Console.Push(KeyAlt('O'));
  EXPECT_FALSE(Command(File("GAME.SMC")));
  EXPECT_NE(shown.Dump().find("GAME.MGD is a folder: no copy can replace it."), std::string::npos)
      << shown.Dump();
  EXPECT_EQ(shown.Dump().find("Replace it with"), std::string::npos);
  tk.Console.Push({KeyAlt('O'), KeyEnter});
  EXPECT_TRUE(Command(File("GAME.SMC")));
  EXPECT_TRUE(fs::is_directory("GAME.MGD"));
  EXPECT_EQ(tk.Console.Pending(), 0u);
}

// A link of the target's name is itself what would be replaced, not the file it leads to.
TEST_F(ReplaceQuestionTest, ALinkOfTheTargetsNameIsAskedAboutAndItsFileKept) {
  ASSERT_TRUE(mkimage::WriteFile("KEEP.BIN", unrelated));
  fs::remove("GAME.MGD");
  fs::create_symlink("KEEP.BIN", "GAME.MGD");
  tk.Console.Push({KeyAlt('O'), 'r'});
  EXPECT_TRUE(Command(File("GAME.SMC")));
  EXPECT_FALSE(fs::is_symlink("GAME.MGD"));
  EXPECT_EQ(ReadBytes("KEEP.BIN"), unrelated);
}

}  // namespace
}  // namespace vornis
