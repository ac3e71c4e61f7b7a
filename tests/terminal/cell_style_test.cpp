#include "terminal/cell_style.h"

#include <gtest/gtest.h>

namespace vornis {
namespace {

TEST(CellStyle, DosColoursInTerminalOrder) {
  struct Case {
    std::uint8_t Attr;
    ColourDepth Depth;
    CellStyle Style;
  } const cases[] = {
      {0x07, ColourDepth::Sixteen, {7, 0, false, false, false}},
      {0x13, ColourDepth::Sixteen, {6, 4, false, false, false}},   // cyan on blue
      {0x4F, ColourDepth::Sixteen, {15, 1, false, false, false}},  // bright white on red
      {0x70, ColourDepth::Sixteen, {0, 7, false, false, false}},
      {0x9E, ColourDepth::Sixteen, {11, 4, false, false, false}},  // blink bit ignored
      {0x4F, ColourDepth::Eight, {7, 1, true, false, false}},      // bright: bold
      {0x1C, ColourDepth::Eight, {1, 4, true, false, false}},
      {0x06, ColourDepth::Eight, {3, 0, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleOf(c.Attr, c.Depth), c.Style) << int(c.Attr);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(TerminalColour(TerminalColour(k)), k);  // a swap
}

TEST(CellStyle, MonochromeUsesVideoModes) {
  struct Case {
    std::uint8_t Attr;
    bool Bold, Reverse, Underline;
  } const cases[] = {
      {0x07, false, false, false}, {0x0F, true, false, false}, {0x70, false, true, false},
      {0x01, false, false, true},  {0x09, true, false, false}, {0x1F, true, true, false},
      {0x71, false, true, false},  {0x78, true, true, false},
  };
  for (const Case& c : cases) {
    const CellStyle s = StyleOf(c.Attr, ColourDepth::Monochrome);
    EXPECT_EQ(s.Bold, c.Bold) << int(c.Attr);
    EXPECT_EQ(s.Reverse, c.Reverse) << int(c.Attr);
    EXPECT_EQ(s.Underline, c.Underline) << int(c.Attr);
  }
}

}  // namespace
}  // namespace vornis
