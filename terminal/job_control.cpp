#include "terminal/job_control.h"

#include <csignal>

#include "terminal/async_restore.h"

namespace vornis {
namespace {

volatile std::sig_atomic_t continued = 0;

void OnContinue(int) {
  continued = 1;
}

void OnStop(int sig);

void Install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void OnStop(int sig) {
  AsyncGiveBackTerminal();
  // Stop for real: the default action, with the signal let through, then ours again once the
  // process is continued. In an orphaned process group the kernel drops the stop and this
  // returns at once; the console takes the terminal back just the same.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(sig, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  Install(sig, OnStop);
  continued = 1;
}

}  // namespace

void InstallJobControlHandlers() {
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
}

bool TakeContinueNotice() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace vornis
