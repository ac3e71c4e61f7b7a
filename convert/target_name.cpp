#include "convert/target_name.h"

#include <algorithm>

namespace vornis {
namespace {

bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

std::string TargetName(const std::string& sourceName, ImageFormat toFormat) {
  std::string base = sourceName;
  const std::size_t dot = sourceName.rfind('.');
  if (dot != std::string::npos && dot != 0) base.resize(dot);

  std::string extension = FormatExtension(toFormat);
  if (std::any_of(sourceName.begin(), sourceName.end(), IsAsciiLower)) {
    for (char& c : extension) c = static_cast<char>(c - 'A' + 'a');
  }
  return base + "." + extension;
}

}  // namespace vornis
