#pragma once
// Stopping and continuing. SIGTSTP (Ctrl+Z, which the console raises itself, since raw mode
// keeps the line discipline from doing it, or one sent from outside) gives the terminal back
// before the process stops; SIGCONT, after that stop or after a plain SIGSTOP, is noted, and the
// console then sets its modes again and redraws, since the shell had the terminal meanwhile.

namespace vornis {

void InstallJobControlHandlers();

// True once after each continue since the last call.
bool TakeContinueNotice();

}  // namespace vornis
