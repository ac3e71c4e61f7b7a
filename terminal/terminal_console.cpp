#include "terminal/terminal_console.h"

#include <unistd.h>

#include <cstdlib>

#include "terminal/terminal_session.h"

namespace vornis {

Result<std::unique_ptr<Console>> OpenTerminalConsole(bool mouse) {
  using Opened = Result<std::unique_ptr<Console>>;
  // Without a terminal on both ends there is nothing to draw on; leave whatever is there as is.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return Opened::Failure(Outcome::Failed, "standard input and output must be a terminal");
  auto session = TerminalSession::Open(STDIN_FILENO, STDOUT_FILENO, std::getenv("TERM"), mouse);
  if (!session) return Opened::Failure(Outcome::Failed, std::move(session.Error));
  return Opened::Success(std::move(session.Made));
}

}  // namespace vornis
