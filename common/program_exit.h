#pragma once
// Every way out of the program goes through here, so the terminal is always given back to the
// user and no temporary file outlives the run.
//
// Two hooks are installed by the terminal layer:
//  - a restore hook, called in normal context before the final text is printed;
//  - an async-signal-safe restore, used from signal handlers (see signals.h).
// The temporary-file slot holds at most one path: the conversion's file in progress.

#include <string_view>

namespace vornis {

using RestoreHook = void (*)();

void SetTerminalRestoreHook(RestoreHook hook);

// Restores the terminal (once), removes a registered temporary file, writes finalText to
// standard output and exits with code.
[[noreturn]] void EndProgram(int code, std::string_view finalText);

// Ctrl-Break: "^C" and a line end, exit code 255.
[[noreturn]] void CtrlBreakExit();

// The temporary file that must not survive the program. The path is copied into a fixed
// buffer so a signal handler can unlink it. Paths longer than the buffer are refused (false).
bool RegisterTempFile(std::string_view path);
void ForgetTempFile();
// Async-signal-safe: unlinks the registered file, if any, and forgets it.
void RemoveTempFileNow();

}  // namespace vornis
