#pragma once
// A text from the archive library or the dynamic loader (it may quote an archive's bytes) as
// printable ASCII: every other byte becomes "?".

#include <string>

namespace vornis {

std::string PrintableFault(const char* text);

}  // namespace vornis
