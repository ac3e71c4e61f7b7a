#pragma once
// Giving the terminal back from a signal handler, where curses cannot be called: the bytes
// that end the alternate screen and reset the modes, and the terminal modes from before we
// started, are taken while curses is up and only written out (write, tcsetattr) here.

#include <termios.h>

#include <string_view>

namespace vornis {

// Arms the restore with the bytes to write to outFd and the modes to put back on each fd.
// Bytes that do not fit the fixed buffer are cut (the modes are restored regardless).
void ArmAsyncRestore(int inFd, const termios& inModes, int outFd, const termios& outModes,
                     std::string_view bytes);
// After a normal restore: a later signal has nothing to give back.
void DisarmAsyncRestore();
// Async-signal-safe; does nothing unless armed; runs at most once per arming.
void AsyncRestoreTerminal();
// The same for a stop (SIGTSTP): the terminal is given back, and the restore stays armed, since
// the program goes on after it is continued.
void AsyncGiveBackTerminal();

}  // namespace vornis
