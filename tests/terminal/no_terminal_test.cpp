// Started without a terminal, the program says so and leaves standard input and output alone.
#include "ui/terminal/terminal_console.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vornis {
namespace {

TEST(TerminalConsoleDeathTest, WithoutATerminalTheProgramSaysSoAndLeavesItAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::freopen("/dev/null", "r", stdin);
        OpenTerminalConsole();
      },
      ::testing::ExitedWithCode(1), "standard input and output must be a terminal");
}

}  // namespace
}  // namespace vornis
