#include "tests/robustness/robust_support.h"

#include <cctype>
#include <cstdio>

#include "ui/display_name.h"

namespace vornis::robust {

void HookedConsole::Present(const Screen& screen) {
  ScriptedConsole::Present(screen);
  if (OnPresent) OnPresent(screen);
}

ProgramRun RunKeys(const std::vector<int>& keys) {
  HookedToolkit tk;
  for (int k : keys) tk.Console.Push(k);
  return RunProgramOn(tk.Console);
}

std::string CaseName(const char* what) {
  std::string id;
  for (const char* c = what; *c != '\0'; ++c)
    id += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return id;
}

std::string UnsafeCell(const Screen& screen) {
  for (int y = 1; y <= DesignHeight; ++y) {
    for (int x = 1; x <= DesignWidth; ++x) {
      const char32_t c = screen.At(x, y).Ch;
      const bool unsafe = c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                          (c >= 0x2066 && c <= 0x2069);
      if (unsafe) {
        char where[48];
        std::snprintf(where, sizeof where, "%d,%d U+%04X", x, y, static_cast<unsigned>(c));
        return where;
      }
    }
  }
  return {};
}

std::vector<std::string> TempFiles() {
  std::vector<std::string> temps;
  for (const std::string& n : Entries())
    if (n.starts_with(".vornis-") && n.ends_with(".tmp")) temps.push_back(n);
  return temps;
}

std::string Shown(const std::string& nameBytes) {
  std::string out;
  for (char32_t c : DisplayName(nameBytes))
    if (c != WideTail) AppendUtf8(out, c);
  return out;
}

}  // namespace vornis::robust
