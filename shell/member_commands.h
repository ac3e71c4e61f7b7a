#pragma once
// The information window and the C command on an entry listed inside an archive: the same
// window and dialog as for a file, the member read from its archive, the copy written next to
// the archive. A member that cannot be read is told in a box of its own, naming the archive
// and the member, and the browser goes on.

#include <optional>
#include <string>

#include "browser/file_browser.h"
#include "common/file_entry.h"
#include "common/program_exit.h"
#include "shell/archive_source.h"

namespace vornis {

void ShowMemberInfo(const ArchiveSource& archive, const std::string& folder,
                    const FileEntry& entry);
// The ending a file error writing the copy, or an interrupt, calls for.
std::optional<ProgramEnd> ConvertMemberKey(const ArchiveSource& archive, const std::string& folder,
                                           const FileEntry& entry, FileBrowser& browser);

}  // namespace vornis
