#pragma once
// How the program ends. Deep code never ends the process: what ends the run travels back to
// main as a ProgramEnd, returned where a caller can pass it on, and thrown from the one place
// that cannot, a wait for a key (Ctrl+C, or a terminal that is gone). main gives the terminal
// back, then FinishProgram removes any temporary file and prints the final text. Signals take
// their own path (signals.h), which may end the process from its handler.
//
// The temporary-file slot holds at most one path: the conversion's file in progress.

#include <string>
#include <string_view>

namespace vornis {

struct ProgramEnd {
  int Code = 0;
  std::string FinalText;  // written to standard output once the terminal is given back
};

// The exit code when memory runs out, on the screen and on the command line alike.
constexpr int ExitOutOfMemory = 203;

// Ctrl-Break: "^C" and a line end, exit code 255.
ProgramEnd CtrlBreakEnd();

// The run's last step, after the terminal is given back: removes a registered temporary file,
// writes the final text to standard output and returns the exit code.
int FinishProgram(const ProgramEnd& end);

// The temporary file that must not survive the program. The path is copied into a fixed
// buffer so a signal handler can unlink it. Paths longer than the buffer are refused (false).
bool RegisterTempFile(std::string_view path);
// The same for a name in the directory open as dirFd, which must stay open while it is held.
bool RegisterTempFileAt(int dirFd, std::string_view name);
void ForgetTempFile();
// Async-signal-safe: unlinks the registered file, if any, and forgets it.
void RemoveTempFileNow();

}  // namespace vornis
