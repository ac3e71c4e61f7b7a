#include "cli/command_signals.h"

#include <unistd.h>

#include <csignal>

#include "common/program_exit.h"
#include "common/signals.h"

namespace vornis {
namespace {

void OnInterrupt(int sig) {
  RemoveTempFileNow();
  ::_exit(128 + sig);
}

}  // namespace

void InstallCommandSignalHandlers() {
  InstallSignalHandlers(nullptr);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigfillset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace vornis
