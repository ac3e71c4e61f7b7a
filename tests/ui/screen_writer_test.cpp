#include "ui/screen_writer.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

const Screen& S() {
  return Toolkit::TheScreen();
}

TEST(ScreenWriter, TextWithAttributeAndCharactersOnly) {
  test::ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(0x1F, 0xB1);
  ScreenWriter::WriteTextAt(3, 2, 0x4E, "ab");
  ScreenWriter::WriteTextAt(6, 2, 0, "cd");
  ScreenWriter::WriteCharsAt(9, 2, "e");
  EXPECT_EQ(S().Text(1, 10, 2), "\u2592\u2592ab\u2592cd\u2592e\u2592");
  EXPECT_EQ(S().At(3, 2).Attr, 0x4E);
  EXPECT_EQ(S().At(4, 2).Attr, 0x4E);
  EXPECT_EQ(S().At(6, 2).Attr, 0x1F);
  EXPECT_EQ(S().At(9, 2).Attr, 0x1F);
}

TEST(ScreenWriter, FillWholeScreenCoversEveryCellEvenWithAWindowShown) {
  test::ToolkitFixture tk;
  ToolkitWindow w;
  w.SetFrame(10, 5, 30, 10, FrameStyle::Single);
  w.Draw();
  ScreenWriter::FillWholeScreen(0x0F, 0xB1);
  for (int y = 1; y <= DesignHeight; ++y)
    for (int x = 1; x <= DesignWidth; ++x) {
      ASSERT_EQ(S().At(x, y).Ch, Cp437Glyph(0xB1));
      ASSERT_EQ(S().At(x, y).Attr, 0x0F);
    }
}

TEST(ScreenWriter, ScreenEdgesCutText) {
  test::ToolkitFixture tk;
  ScreenWriter::WriteTextAt(78, 25, 0x70, "abcdef");
  ScreenWriter::WriteTextAt(1, 26, 0x70, "x");
  EXPECT_EQ(S().Text(77, 80, 25), " abc");
  EXPECT_EQ(S().At(80, 25).Attr, 0x70);
}

struct CentreCase {
  const char* text;
  int expectedColumn;
};

TEST(ScreenWriter, WriteCentredUsesIntegerDivisionAndAtLeastColumnOne) {
  const CentreCase cases[] = {
      {"S)ort Files / ENTER = View Info / C)onvert / ESC = Quit", 12},
      {"Press TAB to switch fields, or ESC to quit", 19},
      {"x", 39},
  };
  for (const auto& c : cases) {
    test::ToolkitFixture tk;
    ScreenWriter::WriteCentred(24, 19, c.text);
    EXPECT_EQ(S().At(c.expectedColumn - 1, 24).Ch, U' ') << c.text;
    EXPECT_EQ(S().At(c.expectedColumn, 24).Ch, static_cast<char32_t>(c.text[0])) << c.text;
    EXPECT_EQ(S().At(c.expectedColumn, 24).Attr, 19) << c.text;
  }
  test::ToolkitFixture tk;
  const std::string longer(90, 'z');
  ScreenWriter::WriteCentred(3, 7, longer);
  EXPECT_EQ(S().At(1, 3).Ch, U'z');
}

TEST(ScreenWriter, InsideAWindowPositionsCountFromTheInteriorAndAreCut) {
  test::ToolkitFixture tk;
  ToolkitWindow w;
  w.SetFrame(25, 10, 65, 21, FrameStyle::SingleDouble);  // interior 26..64 x 11..20
  w.Draw();
  ScreenWriter::WriteCentred(10, 0x70, " Press any key to continue ");
  EXPECT_EQ(S().Text(31, 57, 20), " Press any key to continue ");
  EXPECT_EQ(S().At(31, 20).Attr, 0x70);
  // Cut at the interior's right edge: the frame survives.
  ScreenWriter::WriteTextAt(30, 1, 0x4F, "0123456789abc");
  EXPECT_EQ(S().Text(55, 65, 11), "0123456789\u2551");
  // Nothing below the last row.
  ScreenWriter::WriteTextAt(1, 11, 0x4F, "below");
  EXPECT_EQ(S().Text(25, 31, 21), "\u2559\u2500\u2500\u2500\u2500\u2500\u2500");
  // Screen coordinates: absolute and not cut.
  ScreenWriter::UseScreenCoordinates(true);
  ScreenWriter::WriteTextAt(1, 1, 15, "top");
  ScreenWriter::UseScreenCoordinates(false);
  EXPECT_EQ(S().Text(1, 3, 1), "top");
  EXPECT_EQ(S().At(1, 1).Attr, 15);
}

TEST(ScreenWriter, TitledFrameCentresAndCutsTheTitle) {
  test::ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(0x0F, 0xB1);
  ScreenWriter::DrawTitledFrame(10, 5, 70, 14, 0x4C, 0x4F, 0x4E, FrameStyle::Double,
                                " Convert: GAME.SMC ");
  EXPECT_EQ(S().At(10, 5).Ch, Cp437Glyph(0xC9));
  EXPECT_EQ(S().At(70, 14).Ch, Cp437Glyph(0xBC));
  EXPECT_EQ(S().At(10, 9).Ch, Cp437Glyph(0xBA));
  EXPECT_EQ(S().At(11, 6).Ch, U' ');
  EXPECT_EQ(S().At(11, 6).Attr, 0x4E);
  EXPECT_EQ(S().At(9, 5).Ch, Cp437Glyph(0xB1));
  // 19 characters between columns 11 and 69 (59 wide) start at 11 + (59 - 19) / 2 = 31.
  EXPECT_EQ(S().Text(31, 49, 5), " Convert: GAME.SMC ");
  EXPECT_EQ(S().At(31, 5).Attr, 0x4F);
  EXPECT_EQ(S().At(30, 5).Attr, 0x4C);

  // Attribute 0 keeps the border's; a long title is cut to x2 - x1 - 3 characters.
  ScreenWriter::DrawTitledFrame(1, 1, 10, 3, 0x0F, 0, 0x07, FrameStyle::Single, "ABCDEFGHIJKL");
  EXPECT_EQ(S().Text(1, 10, 1), "\u250C\u2500ABCDEF\u2500\u2510");
  EXPECT_EQ(S().At(3, 1).Attr, 0x0F);
}

TEST(ScreenWriter, FrameStyles) {
  test::ToolkitFixture tk;
  ScreenWriter::DrawTitledFrame(1, 1, 3, 3, 7, 0, 7, FrameStyle::Single, "");
  ScreenWriter::DrawTitledFrame(4, 1, 6, 3, 7, 0, 7, FrameStyle::Double, "");
  ScreenWriter::DrawTitledFrame(7, 1, 9, 3, 7, 0, 7, FrameStyle::SingleDouble, "");
  EXPECT_EQ(S().Text(1, 9, 1), "┌─┐╔═╗╓─╖");
  EXPECT_EQ(S().Text(1, 9, 2), "│ │║ ║║ ║");
  EXPECT_EQ(S().Text(1, 9, 3), "└─┘╚═╝╙─╜");
}

TEST(ScreenWriter, ClearScreenEmptiesTheOpenWindowOnlyAndHomesTheCursor) {
  test::ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(15, 0xB1);
  ToolkitWindow w;
  w.SetFrame(1, 2, 80, 23, FrameStyle::Double);
  w.Draw();
  ScreenWriter::WriteTextAt(5, 5, 0x1F, "name");
  ScreenWriter::ClearScreen();
  EXPECT_EQ(S().At(6, 7).Ch, U' ');
  EXPECT_EQ(S().At(6, 7).Attr, 0x07);
  EXPECT_EQ(S().At(1, 2).Ch, Cp437Glyph(0xC9));
  EXPECT_EQ(S().At(1, 1).Ch, Cp437Glyph(0xB1));
  EXPECT_EQ(S().CursorX, 2);
  EXPECT_EQ(S().CursorY, 3);
  w.Remove();
  ScreenWriter::ClearScreen();
  EXPECT_EQ(S().At(1, 1).Ch, U' ');
  EXPECT_EQ(S().At(1, 1).Attr, 0x07);
  EXPECT_EQ(S().CursorX, 1);
  EXPECT_EQ(S().CursorY, 1);
}

TEST(ScreenWriter, CursorOperations) {
  test::ToolkitFixture tk;
  ScreenWriter::HideCursor();
  EXPECT_FALSE(S().CursorVisible);
  ToolkitWindow w;
  w.SetFrame(25, 10, 65, 21, FrameStyle::Single);
  w.Draw();
  ScreenWriter::CursorToOrigin();
  EXPECT_TRUE(S().CursorVisible);
  EXPECT_EQ(S().CursorX, 26);
  EXPECT_EQ(S().CursorY, 11);
}

TEST(ScreenWriter, WideCharactersStayWholeOrGo) {
  test::ToolkitFixture tk;
  const std::u32string wide = {U'\u6F22', WideTail, U'x'};
  ScreenWriter::WriteTextAt(79, 1, 7, wide);  // the head would need column 81 for its tail
  EXPECT_EQ(S().At(79, 1).Ch, U'\u6F22');
  EXPECT_EQ(S().At(80, 1).Ch, WideTail);
  ScreenWriter::WriteTextAt(80, 2, 7, wide);
  EXPECT_EQ(S().At(80, 2).Ch, U' ');
  // Overwriting one half blanks the other.
  ScreenWriter::WriteTextAt(10, 3, 7, wide);
  ScreenWriter::WriteTextAt(11, 3, 7, "a");
  EXPECT_EQ(S().At(10, 3).Ch, U' ');
  ScreenWriter::WriteTextAt(10, 4, 7, wide);
  ScreenWriter::WriteTextAt(10, 4, 7, "b");
  EXPECT_EQ(S().At(11, 4).Ch, U' ');
}

}  // namespace
}  // namespace vornis
