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

#include <csignal>

namespace vornis {

using AsyncRestore = void (*)();

// Installs the handlers; restore may be null (nothing to give back yet) and may be replaced
// by calling again.
void InstallSignalHandlers(AsyncRestore restore);

// True once for each batch of window size changes since the last call.
bool TakeResizeNotice();

// Holds the ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) back while it lives; one that
// comes meanwhile is handled as soon as it ends. For two steps a handler must never come
// between, such as giving a temporary file a name and registering that name for removal.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vornis
