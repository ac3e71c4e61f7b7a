#include "terminal/terminal_console.h"

#include <unistd.h>

#include <cstdlib>

#include "terminal/terminal_session.h"

namespace vornis {

std::unique_ptr<Console> OpenTerminalConsole(std::string& error, bool mouse) {
  // Without a terminal on both ends there is nothing to draw on; leave whatever is there as is.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  return TerminalSession::Open(STDIN_FILENO, STDOUT_FILENO, std::getenv("TERM"), error, mouse);
}

}  // namespace vornis
