#include "ui/installed.h"

#include <cstdio>
#include <cstdlib>

namespace vornis {

void NoToolkit() {
  std::fputs("vornis: no toolkit\n", stderr);
  std::abort();
}

}  // namespace vornis
