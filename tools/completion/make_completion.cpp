// Writes the bash completion made from the command table: make_completion FILE.
#include <cstdio>
#include <string>

#include "cli/command_table.h"
#include "cli/command_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_completion FILE\n", stderr);
    return 2;
  }
  const std::string script = vornis::BashCompletion(vornis::Commands());
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr || std::fwrite(script.data(), 1, script.size(), out) != script.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
