#include "ui/terminal/terminal_console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ui/terminal/terminal_session.h"

namespace vornis {

std::unique_ptr<Console> OpenTerminalConsole() {
  // Without a terminal on both ends there is nothing to draw on; leave whatever is there as is.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("vornis: standard input and output must be a terminal\n", stderr);
    std::exit(1);
  }
  std::string error;
  std::unique_ptr<TerminalSession> session =
      TerminalSession::Open(STDIN_FILENO, STDOUT_FILENO, std::getenv("TERM"), error);
  if (!session) {
    std::fprintf(stderr, "vornis: %s\n", error.c_str());
    std::exit(1);
  }
  return session;
}

}  // namespace vornis
