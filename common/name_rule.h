#pragma once
// The one rule for a name from outside (a database's name for a game, an archive member's base
// name) that is to name a file: rename, convert and zip refuse with it the names it refuses.

#include <string>
#include <string_view>

namespace vornis {

// The empty text when name may be a file name in its own folder, else why not: it is empty,
// "." or "..", too long, holds a "/" or a NUL, begins with "." (the file would be hidden) or
// "-" (commands would take it for an option), or holds a character the output escapes
// (IsUnsafeInOutput: controls, bidirectional controls and marks, line and paragraph
// separators, zero-width and other format characters).
std::string RefusedNameReason(std::string_view name);

}  // namespace vornis
