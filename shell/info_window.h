#pragma once
// The information window: what the probe finds in the chosen file.

#include <optional>

#include "common/file_entry.h"
#include "common/program_exit.h"

namespace vornis {

// Shows the window until a key is pressed. A file error in the probe ends the program at once,
// the window still on the screen but never presented: the ending is returned.
std::optional<ProgramEnd> ShowInfo(FileEntry entry);

}  // namespace vornis
