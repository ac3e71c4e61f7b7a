#pragma once
// The J key of the main screen: on a part of a copier's set (NAME.1, SFnnIDA.078 ...), the
// set's parts are found by their names, checked as `vornis join` checks them (each header, the
// joined image's header and checksum), and joined beside them under the set's name with its
// layout's extension, in the conversion dialog's look with its progress bar, after the Replace
// question where that name is taken. The result, or why nothing was written, is shown in a box.

#include <optional>
#include <string>

#include "browser/file_browser.h"
#include "common/file_entry.h"
#include "common/program_exit.h"

namespace vornis {

// name: the file written, for the list to highlight, when one was; end: Ctrl+C during the copy.
struct JoinKeyResult {
  std::optional<std::string> Written;
  std::optional<ProgramEnd> End;
};
JoinKeyResult JoinKey(const FileEntry& entry, FileBrowser& browser);

}  // namespace vornis
