#include "ui/screen_writer.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

TEST(ScreenWriter, AttributeZeroWritesCharactersOnly) {
  testing::ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(0x1F, 0xB1);
  ScreenWriter::WriteTextAt(3, 2, 0, "ab");
  const Screen& s = Toolkit::TheScreen();
  EXPECT_EQ(s.Text(1, 5, 2), "\u2592\u2592ab\u2592");
  EXPECT_EQ(s.At(3, 2).Attr, 0x1F);
}

}  // namespace
}  // namespace vornis
