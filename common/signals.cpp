#include "common/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "common/program_exit.h"

namespace vornis {
namespace {

// A function pointer is not a sig_atomic_t, but it is written only while no ending signal
// can be handled: every handler below runs with the others blocked, and it is set before
// they are installed.
AsyncRestore volatile restoreRoutine = nullptr;
volatile std::sig_atomic_t resized = 0;

void RestoreAndCleanUp() {
  if (AsyncRestore restore = restoreRoutine) restore();
  RemoveTempFileNow();
}

void OnInterrupt(int) {
  RestoreAndCleanUp();
  static const char text[] = "^C\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDOUT_FILENO, text, sizeof text - 1);
  ::_exit(255);
}

void OnTermination(int sig) {
  RestoreAndCleanUp();
  ::_exit(128 + sig);
}

void OnCrash(int sig) {
  RestoreAndCleanUp();
  // Installed with SA_RESETHAND and SA_NODEFER: the default action is back and the signal
  // is not blocked, so this ends the process as the crash would have (core dump included).
  ::raise(sig);
}

void OnResize(int) {
  resized = 1;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  // A crash raises its own signal again inside the handler; it must not wait for the return.
  if (flags & SA_NODEFER) sigdelset(&action.sa_mask, sig);
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers(AsyncRestore restore) {
  restoreRoutine = restore;
  Install(SIGINT, OnInterrupt, 0);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) Install(sig, OnTermination, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
    Install(sig, OnCrash, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  // No SA_RESTART: a wait in poll() returns, so the console can redraw at once.
  Install(SIGWINCH, OnResize, 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool TakeResizeNotice() {
  if (!resized) return false;
  resized = 0;
  return true;
}

}  // namespace vornis
