// Enter on an image: the information window over the main screen, and the screen after it.
#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

using E2eInfoWindow = Scenario;

bool InfoShown(const TerminalScreen& t) {
  return TextAt(t, 26, 11, 25) == "   File Name: STARFOX.SMC" &&
         TextAt(t, 31, 20, 27) == " Press any key to continue " &&
         TextAt(t, 26, 19, 20) == "    RAM Size: 64Kbit" && TextAt(t, 65, 21, 1) == "╜";
}

TEST_F(E2eInfoWindow, ShowsTheImageAndAnyKeyPutsTheScreenBack) {
  Start();
  ASSERT_TRUE(Select(*s, "STARFOX.SMC", Labels)) << Explain(*s, "STARFOX.SMC highlighted");
  const std::string before = Snapshot(s->Screen(), 2, 25), beforeDump = s->Dump();
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor(InfoShown)) << Explain(*s, "the information window");

  const TerminalScreen& t = s->Screen();
  const std::vector<std::string> rows = {"   File Name: STARFOX.SMC",
                                         "   File Size: 262656 bytes",
                                         " File Format: Super Magicom",
                                         "    ROM Name: STAR FOX",
                                         "   Version #: 1",
                                         "    Maker ID: Nintendo (0001)",
                                         "    ROM Size: 2Mbit",
                                         "    ROM Type: ROM & RAM",
                                         "    RAM Size: 64Kbit"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = 11 + static_cast<int>(i);
    EXPECT_EQ(TextAt(t, 26, row, 39), rows[i] + std::string(39 - rows[i].size(), ' '))
        << "row " << row << "\n"
        << t.Dump();
    EXPECT_EQ(RunAttr(t, 26, row, 39), 0x5F) << "row " << row;
  }
  // Frame: single lines across, double down, in yellow on magenta; the title and close icon.
  EXPECT_EQ(
      TextAt(t, 25, 10, 1) + TextAt(t, 65, 10, 1) + TextAt(t, 25, 21, 1) + TextAt(t, 65, 21, 1),
      "╓╖╙╜");
  EXPECT_EQ(TextAt(t, 25, 15, 1) + TextAt(t, 65, 15, 1) + TextAt(t, 40, 21, 1), "║║─");
  EXPECT_EQ(RunAttr(t, 25, 21, 41), 0x5E);
  EXPECT_EQ(DosAttr(CellAt(t, 65, 12)), 0x5E);
  EXPECT_EQ(TextAt(t, 37, 10, 16), "STARFOX.SMC Info") << t.Dump();
  EXPECT_EQ(RunAttr(t, 37, 10, 16), 0x59);
  EXPECT_EQ(TextAt(t, 27, 10, 3), "[■]");
  EXPECT_EQ(DosAttr(CellAt(t, 28, 10)), 0x5A);
  EXPECT_EQ(RunAttr(t, 31, 20, 27), 0x70);

  s->Type("x");
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& now) { return Snapshot(now, 2, 25) == before; }))
      << Explain(*s, "the main screen as before the window") << "before:\n"
      << beforeDump;
}

TEST_F(E2eInfoWindow, AKatakanaTitleTakesOneColumnAGlyph) {
  mkimage::ImageRecipe kana = StarFox();
  kana.Name = "\xBD\xB0\xCA\xDF\xB0 \xCC\xAB\xAF\xB8\xBD";
  ASSERT_TRUE(dir.AddImage("KANA.SMC", kana));
  Start();
  const std::vector<std::string> labels = {"../",   "CONTRA3.MGD", "KANA.SMC",
                                           "MORE/", "README.TXT",  "STARFOX.SMC"};
  ASSERT_TRUE(Select(*s, "KANA.SMC", labels)) << Explain(*s, "KANA.SMC highlighted");
  s->Press(Key::Enter);
  const std::string row = "    ROM Name: ｽｰﾊﾟｰ ﾌｫｯｸｽ";
  // The rest of the row and the frame stand where they belong: waited for with the name, as
  // the terminal may get the row's end in a later write.
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 26, 14, 25) == row && TextAt(t, 51, 14, 14) == std::string(14, ' ') &&
           TextAt(t, 65, 14, 1) == "║";
  })) << Explain(*s, "the katakana name, the blanks after it and the frame");
  EXPECT_EQ(RunAttr(s->Screen(), 26, 14, 39), 0x5F);
}

TEST_F(E2eInfoWindow, MarqueeMovesWhileIdleAndWhileTheWindowIsOpen) {
  Start();
  auto movesOn = [this](const char* when) {
    // The first whole turn seen is a small one to the left: a few steps of one character.
    const std::u32string first = TopRow(s->Screen());
    EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return LeftTurn(first, TopRow(t)) > 0; }))
        << Explain(*s, when);
    EXPECT_LE(LeftTurn(first, TopRow(s->Screen())), 20u) << when << "\n" << s->Dump();
    EXPECT_EQ(RunAttr(s->Screen(), 1, 1, 80), 15);
  };
  movesOn("row 1 turning left while idle");
  ASSERT_TRUE(Select(*s, "STARFOX.SMC", Labels)) << Explain(*s, "STARFOX.SMC highlighted");
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor(InfoShown)) << Explain(*s, "the information window");
  movesOn("row 1 turning left under the open window");
  EXPECT_TRUE(InfoShown(s->Screen()));
}

}  // namespace
}  // namespace vornis::e2e
