#pragma once
// The patch window (Enter or F10 on a patch file): what the patch is and says of itself, its
// kind, size and records, the sizes and CRC-32s it states, and the images of the folder it was
// made for. Any key closes it.

#include "common/file_entry.h"

namespace vornis {

// Whether entry is a regular file whose first bytes are an IPS, IPS32, BPS or UPS signature.
bool IsPatchFile(const FileEntry& entry);

void ShowPatchWindow(const FileEntry& entry);

}  // namespace vornis
