#pragma once
// The P key of the main screen: a patch for the highlighted image, chosen from the patch files
// of the folder (those made for this image first), applied as `vornis patch` applies it, and
// written beside the image as NAME (patched).EXT after the Replace question where that name is
// taken. The result, or why nothing was written, is shown in a box.

#include <optional>
#include <string>

#include "browser/file_browser.h"
#include "common/file_entry.h"
#include "db/database_set.h"

namespace vornis {

// The name of the file written, for the list to highlight; nothing when none was.
std::optional<std::string> PatchKey(const FileEntry& entry, FileBrowser& browser,
                                    DatabaseSet& databases);

}  // namespace vornis
