#include "cli/messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/printable.h"

namespace vornis {
namespace {

void Write(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

void PrintFileError(std::string_view name, std::string_view reason) {
  PrintError(PrintableName(name) + ": " + std::string(reason));
}

void PrintDatabaseError(const DatabaseError& error) {
  std::string where = PrintableName(error.Path);
  if (error.Line > 0) where += ":" + std::to_string(error.Line);
  PrintError(where + ": " + PrintableName(error.Reason));
}

void PrintError(std::string_view message) {
  // In order with what went to standard output before it.
  std::fflush(stdout);
  std::string line = std::string(ProgramName) + ": " + std::string(message) + "\n";
  Write(stderr, line);
}

void BufferBulkOutput() {
  // The buffer lives as long as the stream; PrintError flushes it first, so what goes to
  // standard error stays in order with it.
  static char buffer[1 << 16];
  if (::isatty(STDOUT_FILENO) == 0) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

bool FinishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  if (errno != EPIPE) PrintError(std::string("write error: ") + std::strerror(errno));
  return false;
}

}  // namespace vornis
