#include "ui/terminal/terminal_console.h"

namespace vornis {

std::unique_ptr<Console> OpenTerminalConsole() { return nullptr; }

}  // namespace vornis
