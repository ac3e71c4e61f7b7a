// Without a terminal there is no console, and the reason says so; nothing is sent anywhere.
#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/posix_io.h"

namespace vornis {
namespace {

TEST(TerminalConsole, WithoutATerminalThereIsNoConsoleAndTheReasonSaysSo) {
  const UniqueFd savedIn(::dup(STDIN_FILENO));
  ASSERT_TRUE(savedIn);
  const ScopeGuard putBack([&] { ::dup2(savedIn.Get(), STDIN_FILENO); });
  const UniqueFd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(null);
  ASSERT_EQ(::dup2(null.Get(), STDIN_FILENO), STDIN_FILENO);
  const auto console = OpenTerminalConsole();
  EXPECT_FALSE(console);
  EXPECT_EQ(console.Error, "standard input and output must be a terminal");
}

}  // namespace
}  // namespace vornis
