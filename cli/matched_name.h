#pragma once
// The name a file is renamed to: the database's name for it and the file's own extension. A
// database is outside input, so its name is checked before it may name a file.

#include <string>
#include <string_view>

namespace vornis {

// The extension of the last component of path, its dot included: "" when it has none or when
// its only dot begins it (".profile").
std::string_view ExtensionOf(std::string_view path);

// The empty text when name may be a file name in the file's own folder, else why not: it is
// empty, "." or "..", too long, or holds a "/", a NUL or a control character.
std::string RefusedNameReason(std::string_view name);

}  // namespace vornis
