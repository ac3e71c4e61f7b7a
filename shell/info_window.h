#pragma once
// The information window: what the probe finds in the chosen file.

#include "common/file_entry.h"

namespace vornis {

void ShowInfo(FileEntry entry);

}  // namespace vornis
