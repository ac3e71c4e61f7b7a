// Vornis: browse a directory of cartridge images, see what is inside them, convert them.

#include "common/program_exit.h"
#include "shell/main_screen.h"
#include "ui/terminal/terminal_console.h"
#include "ui/toolkit.h"

int main() {
  auto console = vornis::OpenTerminalConsole();
  vornis::Toolkit toolkit(*console);
  const int code = vornis::RunProgram();
  vornis::EndProgram(code, "");
}
