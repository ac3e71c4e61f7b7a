#pragma once
// The information window: what the probe finds in the chosen file.

#include <functional>
#include <optional>

#include "common/file_entry.h"
#include "common/program_exit.h"

namespace vornis {

// Shows the window until a key is pressed. A file error in the probe ends the program at once,
// the window still on the screen but never presented: the ending is returned.
std::optional<ProgramEnd> ShowInfo(FileEntry entry);

// The same window for an entry that is not a file of the current directory (an archive's
// member): probe runs where the window probes, and stores what it finds in CartInfo. It never
// reports a file error, so the window always waits for its key.
void ShowInfo(FileEntry entry, const std::function<bool()>& probe);

}  // namespace vornis
