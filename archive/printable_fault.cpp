#include "archive/printable_fault.h"

namespace vornis {

std::string PrintableFault(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(*p >= 0x20 && *p < 0x7F ? *p : '?');
  return out;
}

}  // namespace vornis
