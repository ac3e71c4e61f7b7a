#include "common/program_exit.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vornis {
namespace {

RestoreHook restoreHook = nullptr;

// Room for a full path; the converter only ever registers a name in the current directory.
constexpr std::size_t TempPathCapacity = 4096;
char tempPath[TempPathCapacity];
volatile std::sig_atomic_t tempRegistered = 0;

}  // namespace

void SetTerminalRestoreHook(RestoreHook hook) {
  restoreHook = hook;
}

bool RegisterTempFile(std::string_view path) {
  if (path.empty() || path.size() >= TempPathCapacity) return false;
  tempRegistered = 0;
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
    ::unlink(tempPath);
  }
}

void EndProgram(int code, std::string_view finalText) {
  RemoveTempFileNow();
  if (RestoreHook hook = restoreHook) {
    restoreHook = nullptr;
    hook();
  }
  std::fflush(stdout);
  if (!finalText.empty()) {
    std::fwrite(finalText.data(), 1, finalText.size(), stdout);
    std::fflush(stdout);
  }
  std::exit(code);
}

void CtrlBreakExit() {
  EndProgram(255, "^C\n");
}

}  // namespace vornis
