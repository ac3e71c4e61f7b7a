#pragma once
// Finding an entry by a piece of its name, for the browser's incremental search.

#include <cstddef>
#include <optional>
#include <string_view>

#include "ui/browser/file_list.h"

namespace vornis {

// The first place from `from` on, going round past the end, whose name holds `text`, letters
// compared without regard to their ASCII case. The "No Files" line names nothing and is never
// found; nor is anything for an empty text.
std::optional<std::size_t> FindName(const FileList& list, std::string_view text, std::size_t from);

}  // namespace vornis
