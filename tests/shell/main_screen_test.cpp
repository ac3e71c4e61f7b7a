#include "shell/main_screen.h"
#include "shell/marquee.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/cp437.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

namespace fs = std::filesystem;

using test::ProgramRun;

ProgramRun RunWith(test::ScriptedConsole& console) {
  return test::RunProgramOn(console);
}

class MainScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    mkimage::WriteImage("GAME.SMC", mkimage::ImageOfMbit(8, true));
    mkimage::WriteImage("ALPHA.MGD", mkimage::ImageOfMbit(4, false));
    mkimage::WriteFile("NOTES.TXT", std::vector<std::uint8_t>(1000, 'n'));
    fs::create_directory("SUBDIR");
    mkimage::WriteImage("SUBDIR/INNER.SMC", mkimage::ImageOfMbit(2, true));
  }
  test::TempDir dir;
};

constexpr char32_t Shade = U'\u2592';

TEST_F(MainScreen, StartScreenCellByCell) {
  test::ToolkitFixture tk;
  const ProgramRun r = RunWith(tk.Console);
  const Screen& s = r.screen;
  // Status line: 55 characters from column 12 in cyan on blue, background around it.
  EXPECT_EQ(s.Text(12, 66, 24), std::string(StatusLine));
  for (int x = 12; x <= 66; ++x) EXPECT_EQ(s.At(x, 24).Attr, 19) << x;
  for (int x : {1, 11, 67, 80}) {
    EXPECT_EQ(s.At(x, 24).Ch, Shade) << x;
    EXPECT_EQ(s.At(x, 24).Attr, 15) << x;
  }
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(s.At(x, 25).Ch, Shade) << x;
    EXPECT_EQ(s.At(x, 25).Attr, 15) << x;
  }
  // The browser's double frame over rows 2-23, the caption on its top border.
  EXPECT_EQ(s.At(1, 2).Ch, Cp437Glyph(0xC9));
  EXPECT_EQ(s.At(80, 2).Ch, Cp437Glyph(0xBB));
  EXPECT_EQ(s.At(1, 23).Ch, Cp437Glyph(0xC8));
  EXPECT_EQ(s.At(80, 23).Ch, Cp437Glyph(0xBC));
  EXPECT_EQ(s.At(1, 12).Ch, Cp437Glyph(0xBA));
  EXPECT_NE(s.RowText(2).find(std::string(ProgramCaption)), std::string::npos) << s.RowText(2);
  // Row 1: the marquee has ticked at least once by the first wait.
  EXPECT_EQ(s.At(1, 1).Attr, 15);
  const std::string twice = std::string(MarqueeAdvert) + MarqueeAdvert;
  EXPECT_NE(twice.find(s.RowText(1)), std::string::npos) << s.RowText(1);
  // The names are listed.
  const std::string all = s.Dump();
  for (const char* name : {"GAME.SMC", "ALPHA.MGD", "NOTES.TXT", "SUBDIR"})
    EXPECT_NE(all.find(name), std::string::npos) << name;
}

// The screen takes the terminal's size, within bounds: never below the design's, and not more
// than the largest it lays out, however large a terminal says it is.
TEST_F(MainScreen, TheScreenTakesTheTerminalsSizeWithinBounds) {
  const struct {
    TerminalSize room, screen;
  } cases[] = {
      {{80, 25}, {80, 25}},   {{132, 43}, {132, 43}},        {{79, 24}, {80, 25}},
      {{100, 25}, {100, 25}}, {{65535, 65535}, {1024, 512}},
  };
  for (const auto& c : cases) {
    test::ToolkitFixture tk;
    tk.Console.Room = c.room;
    const ProgramRun r = RunWith(tk.Console);
    EXPECT_EQ(r.screen.Width(), c.screen.Cols) << c.room.Cols << " x " << c.room.Rows;
    EXPECT_EQ(r.screen.Height(), c.screen.Rows) << c.room.Cols << " x " << c.room.Rows;
    // The status line on the last row but one, naming F1 where there is room beside the design's.
    const std::string status = r.screen.RowText(c.screen.Rows - 1);
    EXPECT_NE(status.find(std::string(StatusLine)), std::string::npos) << status;
    EXPECT_EQ(status.find("F1 = Help") != std::string::npos, c.screen.Cols > 80) << status;
  }
}

TEST_F(MainScreen, MonochromeStatusLine) {
  {
    test::ToolkitFixture tk(false);
    const ProgramRun r = RunWith(tk.Console);
    for (int x = 12; x <= 66; ++x) EXPECT_EQ(r.screen.At(x, 24).Attr, 112) << x;
  }
  // After a conversion (here the error box on SUBDIR): bright white on black.
  test::ToolkitFixture tk(false);
  tk.Console.Push({KeyCtrlPgDn, 'c', 'o'});
  const ProgramRun r = RunWith(tk.Console);
  for (int x = 12; x <= 66; ++x) EXPECT_EQ(r.screen.At(x, 24).Attr, 15) << x;
}

TEST_F(MainScreen, ZoomingTheBrowserKeepsRowsOneAndTwentyFour) {
  Screen start;
  {
    test::ToolkitFixture tk;
    start = RunWith(tk.Console).screen;
  }
  const std::vector<KeyCode> scripts[] = {
      {KeyF5},
      {KeyF5, KeyF5},
      // Made smaller first (Alt+F5, arrows, Enter), so the zoom has somewhere to go.
      {KeyAltF5, KeyUp, KeyUp, KeyLeft, KeyLeft, KeyEnter, KeyF5},
  };
  const std::string twice = std::string(MarqueeAdvert) + MarqueeAdvert;
  for (const auto& keys : scripts) {
    SCOPED_TRACE(keys.size());
    test::ToolkitFixture tk;
    for (KeyCode k : keys) tk.Console.Push(k);
    const Screen s = RunWith(tk.Console).screen;
    EXPECT_EQ(s.At(1, 2).Ch, Cp437Glyph(0xC9));
    EXPECT_EQ(s.At(80, 23).Ch, Cp437Glyph(0xBC));
    for (int x = 1; x <= 80; ++x) {
      EXPECT_EQ(s.At(x, 1).Attr, 15) << x;
      EXPECT_EQ(s.At(x, 24), start.At(x, 24)) << x;
      EXPECT_EQ(s.At(x, 25), start.At(x, 25)) << x;
    }
    EXPECT_NE(twice.find(s.RowText(1)), std::string::npos) << s.RowText(1);
  }
}

TEST_F(MainScreen, EscEndsAtOnceWithTheScreenCleared) {
  test::ToolkitFixture tk;
  tk.Console.Push(KeyEsc);
  const ProgramRun r = RunWith(tk.Console);
  EXPECT_EQ(r.exitCode, 0);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      ASSERT_EQ(r.screen.At(x, y).Ch, U' ');
      ASSERT_EQ(r.screen.At(x, y).Attr, 0x07);
    }
  EXPECT_TRUE(r.screen.CursorVisible);
  EXPECT_EQ(r.screen.CursorX, 1);
  EXPECT_EQ(r.screen.CursorY, 1);
}

// The title of the information window, which names the entry it shows.
std::string InfoTitle(const Screen& s) {
  return s.Text(30, 64, 10);
}

TEST_F(MainScreen, EnterOpensInfoForTheHighlightedFileAndComesBackToIt) {
  test::ToolkitFixture tk;
  // Name order: ALPHA.MGD, GAME.SMC, NOTES.TXT, SUBDIR (".." first when listed).
  tk.Console.Push({KeyCtrlPgUp, KeyRight, KeyRight, KeyEnter});
  const ProgramRun r = RunWith(tk.Console);
  const std::string title = InfoTitle(r.screen);
  ASSERT_NE(title.find(" Info"), std::string::npos) << r.screen.Dump();
  const std::string shown = CurrentFileEntry.Name;
  EXPECT_NE(title.find(shown + " Info"), std::string::npos);
  // Close it and open it again: the same entry is still highlighted.
  test::ToolkitFixture tk2;
  tk2.Console.Push({KeyCtrlPgUp, KeyRight, KeyRight, KeyEnter, 'x', KeyEnter});
  const ProgramRun again = RunWith(tk2.Console);
  EXPECT_NE(InfoTitle(again.screen).find(shown + " Info"), std::string::npos)
      << again.screen.Dump();
}

TEST_F(MainScreen, InfoWindowLeavesTheScreenAsItWas) {
  test::ToolkitFixture tk;
  Screen before;
  bool taken = false;
  tk.Console.Push({KeyCtrlPgUp, KeyRight, KeyEnter});  // ALPHA.MGD, after ".."
  tk.Console.OnWait = [&] {
    if (tk.Console.Pending() == 2 && !taken) {
      before = Toolkit::TheScreen();
      taken = true;
    }
  };
  tk.Console.Push('x');
  const ProgramRun r = RunWith(tk.Console);
  // Row 1 scrolls meanwhile; everything else is as before.
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(r.screen.RowText(y), before.RowText(y)) << y;
}

TEST_F(MainScreen, F10OnADirectoryShowsNotAnImage) {
  test::ToolkitFixture tk;
  // SUBDIR sorts after the files; End highlights the last entry.
  tk.Console.Push({KeyCtrlPgDn, KeyF10});
  const ProgramRun r = RunWith(tk.Console);
  EXPECT_EQ(CurrentFileEntry.Name, "SUBDIR");
  EXPECT_NE(r.screen.Text(26, 64, 13).find("Not an image"), std::string::npos) << r.screen.Dump();
}

TEST_F(MainScreen, AnEntryChosenInASubdirectoryIsProbedThere) {
  test::ToolkitFixture tk;
  tk.Console.Push({KeyCtrlPgDn, KeyEnter});  // into SUBDIR
  tk.Console.Push({KeyCtrlPgDn, KeyEnter});  // INNER.SMC is the last entry there
  const ProgramRun r = RunWith(tk.Console);
  EXPECT_EQ(CurrentFileEntry.Name, "INNER.SMC");
  EXPECT_NE(r.screen.Text(26, 64, 13).find("Super Magicom"), std::string::npos) << r.screen.Dump();
}

TEST_F(MainScreen, AfterTheConvertKeyTheListIsReadAgainInNameOrder) {
  test::ToolkitFixture tk;
  tk.Console.Push({KeyCtrlPgDn, 'c', 'o'});  // SUBDIR: the error box, closed with O
  const ProgramRun r = RunWith(tk.Console);
  for (int x = 12; x <= 66; ++x) EXPECT_EQ(r.screen.At(x, 24).Attr, 79) << x;
  // The caption now shows the search path.
  const std::string path = fs::current_path().string();
  EXPECT_NE(r.screen.RowText(2).find(path), std::string::npos) << r.screen.RowText(2);
}

TEST_F(MainScreen, AConversionSortsByNameAgainAfterAnotherOrder) {
  // The names as the list's first row shows them.
  auto listed = [](const Screen& s) { return s.Text(2, 79, 3); };
  const std::string byName =
      "  ../            ALPHA.MGD      GAME.SMC       NOTES.TXT      SUBDIR/         ";
  test::ToolkitFixture tk;
  tk.Console.Push({'S', 'S', 'D', 'O'});  // by size, descending
  const ProgramRun sorted = RunWith(tk.Console);
  ASSERT_EQ(listed(sorted.screen),
            "  GAME.SMC       ALPHA.MGD      NOTES.TXT      SUBDIR/        ../             ");
  // C on GAME.SMC, the first entry now, and Esc in the conversion dialog.
  test::ToolkitFixture tk2;
  tk2.Console.Push({'S', 'S', 'D', 'O', 'C', KeyEsc});
  const ProgramRun after = RunWith(tk2.Console);
  EXPECT_EQ(listed(after.screen), byName) << test::RulerDump(after.screen);
  EXPECT_EQ(after.screen.Text(2, 5, 22), " .. ") << "the highlight on the first entry";
}

TEST_F(MainScreen, TheMarqueeReturnsOverTheConversionDialog) {
  test::ToolkitFixture tk;
  bool painted = false;
  Screen atDialog;
  tk.Console.Push({KeyCtrlPgUp, KeyRight, KeyRight, 'C'});
  // The dialog paints the background over row 1; the first wait after that shows the line.
  tk.Console.OnWait = [&] {
    const Screen& now = Toolkit::TheScreen();
    if (!painted && now.At(10, 5).Ch == Cp437Glyph(0xC9) && now.At(13, 8).Ch == U'(') {
      painted = true;
      atDialog = now;
    }
  };
  RunWith(tk.Console);
  ASSERT_TRUE(painted);
  const std::string twice = std::string(MarqueeAdvert) + MarqueeAdvert;
  EXPECT_NE(twice.find(atDialog.RowText(1)), std::string::npos) << atDialog.RowText(1);
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(atDialog.At(x, 1).Attr, 15);
}

TEST_F(MainScreen, TheMarqueeMovesInEveryWait) {
  struct Wait {
    const char* where;
    std::vector<KeyCode> keys;
  };
  const Wait waits[] = {
      {"browser", {}},
      {"sort dialog", {'S'}},
      {"information window", {KeyCtrlPgUp, KeyRight, KeyEnter}},
      {"conversion dialog", {KeyCtrlPgUp, KeyRight, KeyRight, 'C'}},
      {"error box", {KeyCtrlPgUp, 'C'}},
  };
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.where);
    test::ToolkitFixture tk;
    for (KeyCode k : w.keys) tk.Console.Push(k);
    std::set<std::string> rows;
    tk.Console.OnWait = [&] {
      if (tk.Console.Pending() == 0) rows.insert(Toolkit::TheScreen().RowText(1));
    };
    RunWith(tk.Console);
    // Once the last key is taken, every idle pass moves the line on.
    EXPECT_GT(rows.size(), 10u);
  }
}

TEST_F(MainScreen, AConvertedFileIsListedAfterwards) {
  test::ToolkitFixture tk;
  // GAME.SMC is the third entry by name, after ".." and ALPHA.MGD.
  tk.Console.Push({KeyCtrlPgUp, KeyRight, KeyRight, 'C', KeyAlt('O')});
  // F10 typed once the copy is in place: a key typed while it runs would be dropped.
  bool pressed = false;
  tk.Console.OnWait = [&] {
    if (!pressed && tk.Console.Pending() == 0 && fs::exists(dir / "GAME.MGD")) {
      pressed = true;
      tk.Console.Push(KeyF10);
    }
  };
  const ProgramRun r = RunWith(tk.Console);
  EXPECT_TRUE(fs::exists(dir / "GAME.MGD"));
  EXPECT_NE(r.screen.Dump().find("GAME.MGD"), std::string::npos) << r.screen.Dump();
  // The highlight went back to the first entry: F10 there hands over "..".
  EXPECT_EQ(CurrentFileEntry.Name, "..");
}

}  // namespace
}  // namespace vornis
