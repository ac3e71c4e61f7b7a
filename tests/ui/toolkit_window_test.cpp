#include "ui/toolkit_window.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

const Screen& S() {
  return Toolkit::TheScreen();
}

// A screen where every cell differs, so a restore that misses one shows.
void PaintPattern() {
  Screen& s = Toolkit::TheScreen();
  for (int y = 1; y <= DesignHeight; ++y)
    for (int x = 1; x <= DesignWidth; ++x)
      s.At(x, y) = Cell{static_cast<char32_t>(0x21 + (x * 7 + y) % 90),
                        static_cast<std::uint8_t>((x + y * 3) & 0xFF)};
}

TEST(ToolkitWindow, DrawsFrameTitleAndCloseIconInItsColours) {
  test::ToolkitFixture tk;
  ToolkitWindow w;
  w.SetFrame(25, 10, 65, 21, FrameStyle::SingleDouble);
  w.SetTitle("GAME.SMC Info");
  w.SetCloseIcon(true);
  w.SetColours(0x5E, 0x5F, 0x59, 0x5A);
  w.Draw();
  EXPECT_EQ(S().At(25, 10).Ch, Cp437Glyph(0xD6));
  EXPECT_EQ(S().At(65, 10).Ch, Cp437Glyph(0xB7));
  EXPECT_EQ(S().At(25, 21).Ch, Cp437Glyph(0xD3));
  EXPECT_EQ(S().At(65, 21).Ch, Cp437Glyph(0xBD));
  EXPECT_EQ(S().At(25, 15).Ch, Cp437Glyph(0xBA));
  EXPECT_EQ(S().At(40, 21).Ch, Cp437Glyph(0xC4));
  EXPECT_EQ(S().At(25, 10).Attr, 0x5E);
  EXPECT_EQ(S().Text(27, 29, 10), "[\u25A0]");
  EXPECT_EQ(S().At(27, 10).Attr, 0x5E);
  EXPECT_EQ(S().At(28, 10).Attr, 0x5A);
  // 13 characters centred in the 39 columns 26..64: from 26 + (39 - 13) / 2 = 39.
  EXPECT_EQ(S().Text(39, 51, 10), "GAME.SMC Info");
  EXPECT_EQ(S().At(39, 10).Attr, 0x59);
  EXPECT_EQ(S().At(30, 15).Ch, U' ');
  EXPECT_EQ(S().At(30, 15).Attr, 0x5F);
  // A click on any of the icon's three cells is on it, and nowhere else is.
  for (int x = 24; x <= 31; ++x) EXPECT_EQ(w.OnCloseIcon(x, 10), x >= 27 && x <= 29) << x;
  EXPECT_FALSE(w.OnCloseIcon(28, 11));
}

TEST(ToolkitWindow, NestedWindowsPutEveryCellBack) {
  test::ToolkitFixture tk;
  PaintPattern();
  const Screen before = S();
  ToolkitWindow outer;
  outer.SetFrame(1, 2, 80, 23, FrameStyle::Double);
  outer.Draw();
  ScreenWriter::WriteTextAt(3, 3, 0x1F, "inside outer");
  const Screen withOuter = S();
  {
    ToolkitWindow inner;
    inner.SetFrame(20, 5, 60, 15, FrameStyle::Single);
    inner.Draw();
    EXPECT_EQ(ScreenWriter::WritingArea().X1, 21);
    ScreenWriter::WriteTextAt(1, 1, 0x4F, "inside inner");
    inner.Remove();
  }
  EXPECT_EQ(S(), withOuter);
  // The outer window is the writing area again.
  EXPECT_EQ(ScreenWriter::WritingArea().X1, 2);
  EXPECT_EQ(ScreenWriter::WritingArea().Y1, 3);
  outer.Remove();
  EXPECT_TRUE(test::SameScreen(before, S()));
  EXPECT_FALSE(ScreenWriter::WindowShown());
}

}  // namespace
}  // namespace vornis
