#include "common/name_rule.h"

#include <climits>

#include "common/utf8.h"

namespace vornis {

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
    if (d.Length != 0 && IsUnsafeInOutput(d.Ch))
      return "it holds an invisible format or separator character";
    rest.remove_prefix(length);
  }
  if (name.front() == '.') return "it begins with \".\", which would hide the file";
  if (name.front() == '-') return "it begins with \"-\", which commands take for an option";
  return {};
}

}  // namespace vornis
