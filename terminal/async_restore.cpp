/*
 * Holds copies of the terminal's modes and closing bytes in static storage, so that a signal
 * handler has only to write them out.
 */
#include "terminal/async_restore.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/posix_io.h"

namespace vornis {
namespace {

char bytes_[512];
std::size_t length_ = 0;
int inFd_ = -1;
int outFd_ = -1;
termios inModes_{};
termios outModes_{};
volatile std::sig_atomic_t armed_ = 0;

void GiveBack() {
  // A terminal that is gone takes nothing more; the modes are set all the same.
  WriteAll(outFd_, bytes_, length_);
  ::tcsetattr(outFd_, TCSANOW, &outModes_);
  if (inFd_ != outFd_) ::tcsetattr(inFd_, TCSANOW, &inModes_);
}

}  // namespace

void ArmAsyncRestore(int inFd, const termios& inModes, int outFd, const termios& outModes,
                     std::string_view bytes) {
  // The flag stays down while the fields change, so a handler that finds it down returns without
  // using them.
  armed_ = 0;
  length_ = bytes.size() < sizeof bytes_ ? bytes.size() : sizeof bytes_;
  if (length_ > 0) std::memcpy(bytes_, bytes.data(), length_);
  inFd_ = inFd;
  outFd_ = outFd;
  inModes_ = inModes;
  outModes_ = outModes;
  armed_ = 1;
}

void DisarmAsyncRestore() {
  armed_ = 0;
}

void AsyncRestoreTerminal() {
  if (!armed_) return;
  // Lowered before the work, so a second signal during it does not start the restore again.
  armed_ = 0;
  GiveBack();
}

void AsyncGiveBackTerminal() {
  if (armed_) GiveBack();
}

}  // namespace vornis
