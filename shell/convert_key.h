#pragma once
// The C key of the main screen: the probe, for an entry the conversion command does not refuse
// at once, then the command itself, and the ending a file error or an interrupt calls for.

#include <optional>

#include "browser/file_browser.h"
#include "common/file_entry.h"
#include "common/program_exit.h"

namespace vornis {

std::optional<ProgramEnd> ConvertKey(const FileEntry& entry, FileBrowser& browser);

}  // namespace vornis
