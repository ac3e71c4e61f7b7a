#include "ui/terminal/async_restore.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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
  std::size_t done = 0;
  while (done < length_) {
    const ssize_t n = ::write(outFd_, bytes_ + done, length_ - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the terminal is gone; nothing more to give back
    }
  }
  ::tcsetattr(outFd_, TCSANOW, &outModes_);
  if (inFd_ != outFd_) ::tcsetattr(inFd_, TCSANOW, &inModes_);
}

}  // namespace

void ArmAsyncRestore(int inFd, const termios& inModes, int outFd, const termios& outModes,
                     std::string_view bytes) {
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
  armed_ = 0;
  GiveBack();
}

void AsyncGiveBackTerminal() {
  if (armed_) GiveBack();
}

}  // namespace vornis
