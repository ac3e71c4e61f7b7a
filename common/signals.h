#pragma once
// What the program does when a signal arrives. Every ending signal gives the terminal back
// first, through a restore routine the terminal layer provides; that routine runs inside a
// signal handler, so it may only make async-signal-safe calls (write, tcsetattr).
//
//  SIGINT                          restore, temporary file removed, "^C", exit 255
//  SIGTERM, SIGHUP, SIGQUIT        restore, temporary file removed, exit 128 + signal
//  SIGSEGV, SIGBUS, SIGFPE, SIGABRT restore, temporary file removed, raised again (default)
//  SIGPIPE, SIGXFSZ                ignored: the write fails and the program reports it
//  SIGWINCH                        noted; the console redraws everything on its next present

namespace vornis {

using AsyncRestore = void (*)();

// Installs the handlers; restore may be null (nothing to give back yet) and may be replaced
// by calling again.
void InstallSignalHandlers(AsyncRestore restore);

// True once for each batch of window size changes since the last call.
bool TakeResizeNotice();

}  // namespace vornis
