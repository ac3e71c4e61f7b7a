#include "cli/matched_name.h"

#include <climits>

#include "common/utf8.h"

namespace vornis {

std::string_view ExtensionOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot);
}

std::string RefusedNameReason(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name == "." || name == "..") return "it is \".\" or \"..\"";
  if (name.size() > NAME_MAX) return "it is too long for a file name";
  for (std::string_view rest = name; !rest.empty();) {
    const Utf8Decoded d = DecodeUtf8(rest);
    const std::size_t length = d.Length == 0 ? 1 : d.Length;
    if (rest[0] == '/') return "it holds a \"/\"";
    if (rest[0] == '\0') return "it holds a NUL";
    if (d.Length != 0 && (IsC0Control(d.Ch) || IsC1OrBidiControl(d.Ch)))
      return "it holds a control character";
    rest.remove_prefix(length);
  }
  return {};
}

}  // namespace vornis
