#include "ui/toolkit.h"

#include <cstdio>
#include <cstdlib>

namespace vornis {
namespace {
Toolkit* current = nullptr;
}  // namespace

Toolkit::Toolkit(Console& console) : console_(console), previous_(current) {
  current = this;
  RestoreLookDefaults();
}

Toolkit::~Toolkit() {
  current = previous_;
}

Toolkit& Toolkit::Current() {
  if (!current) {
    std::fputs("vornis: no toolkit\n", stderr);
    std::abort();
  }
  return *current;
}

Console& Toolkit::TheConsole() {
  return Current().console_;
}

Screen& Toolkit::TheScreen() {
  return Current().screen_;
}

void Toolkit::Present() {
  Toolkit& t = Current();
  t.console_.Present(t.screen_);
}

}  // namespace vornis
