#pragma once
// The commands the loop dispatches to, apart from the information window.

#include "common/file_entry.h"
#include "ui/file_browser.h"

namespace vornis {

// The C key: the conversion command for the entry under the highlight. The browser is passed
// so the command can take its window off the screen.
void RunConvertCommand(const FileEntry& entry, FileBrowser& browser);

}  // namespace vornis
