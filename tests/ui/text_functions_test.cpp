#include "ui/text_functions.h"

#include <gtest/gtest.h>

namespace vornis {
namespace {

TEST(TextFunctions, FormatDecimalAndHex) {
  EXPECT_EQ(FormatDecimal(0), "0");
  EXPECT_EQ(FormatDecimal(-42), "-42");
  EXPECT_EQ(FormatDecimal(2097664), "2097664");
  EXPECT_EQ(FormatHex(0), "");
  EXPECT_EQ(FormatHex(0xA4), "A4");
  EXPECT_EQ(FormatHex(0x8001), "8001");
  EXPECT_EQ(FormatHex(0xFFFFFFFFu), "FFFFFFFF");
}

TEST(TextFunctions, RightAlignPadPadsOrCuts) {
  EXPECT_EQ(RightAlignPad("A4", 4, '0'), "00A4");
  EXPECT_EQ(RightAlignPad("", 4, '0'), "0000");
  EXPECT_EQ(RightAlignPad("12345", 3, ' '), "123");
  EXPECT_EQ(RightAlignPad("abc", 0, ' '), "");
}

}  // namespace
}  // namespace vornis
