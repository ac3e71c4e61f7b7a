#include "common/program_exit.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace vornis {
namespace {

// Room for a full path; the converter only ever registers a name in the current directory.
constexpr std::size_t TempPathCapacity = 4096;
char tempPath[TempPathCapacity];
int tempDirFd = AT_FDCWD;
volatile std::sig_atomic_t tempRegistered = 0;

}  // namespace

bool RegisterTempFile(std::string_view path) {
  return RegisterTempFileAt(AT_FDCWD, path);
}

bool RegisterTempFileAt(int dirFd, std::string_view path) {
  if (path.empty() || path.size() >= TempPathCapacity) return false;
  tempRegistered = 0;
  tempDirFd = dirFd;
  std::memcpy(tempPath, path.data(), path.size());
  tempPath[path.size()] = '\0';
  tempRegistered = 1;
  return true;
}

void ForgetTempFile() {
  tempRegistered = 0;
}

void RemoveTempFileNow() {
  if (tempRegistered) {
    tempRegistered = 0;
    ::unlinkat(tempDirFd, tempPath, 0);
  }
}

ProgramEnd CtrlBreakEnd() {
  return ProgramEnd{255, "^C\n"};
}

int FinishProgram(const ProgramEnd& end) {
  RemoveTempFileNow();
  std::fflush(stdout);
  if (!end.FinalText.empty()) {
    std::fwrite(end.FinalText.data(), 1, end.FinalText.size(), stdout);
    std::fflush(stdout);
  }
  return end.Code;
}

}  // namespace vornis
