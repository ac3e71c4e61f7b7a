// Without a terminal there is no console, and the reason says so; nothing is sent anywhere.
#include "ui/terminal/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace vornis {
namespace {

TEST(TerminalConsole, WithoutATerminalThereIsNoConsoleAndTheReasonSaysSo) {
  const int savedIn = ::dup(STDIN_FILENO);
  ASSERT_GE(savedIn, 0);
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  ASSERT_EQ(::dup2(null, STDIN_FILENO), STDIN_FILENO);
  ::close(null);
  std::string error;
  const bool opened = OpenTerminalConsole(error) != nullptr;
  ::dup2(savedIn, STDIN_FILENO);
  ::close(savedIn);
  EXPECT_FALSE(opened);
  EXPECT_EQ(error, "standard input and output must be a terminal");
}

}  // namespace
}  // namespace vornis
