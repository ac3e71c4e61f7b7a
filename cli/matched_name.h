#pragma once
// The name a file is renamed to: the database's name for it and the file's own extension. A
// database is outside input, so its name is checked before it may name a file.

#include <string>
#include <string_view>

#include "common/name_rule.h"

namespace vornis {

// The extension of the last component of path, its dot included: "" when it has none or when
// its only dot begins it (".profile").
std::string_view ExtensionOf(std::string_view path);

// Whether the name may name a file: common/name_rule.h.

}  // namespace vornis
