#include "ui/display_name.h"

#include "ui/cp437.h"

namespace vornis {

// Placeholder until the safe decoder lands: every byte as its code page 437 glyph.
std::u32string DisplayName(std::string_view nameBytes) { return Cp437(nameBytes); }

}  // namespace vornis
