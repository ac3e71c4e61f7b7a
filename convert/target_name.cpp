#include "convert/target_name.h"

#include <algorithm>

namespace vornis {
namespace {

bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

std::string TargetName(const std::string& sourceName, ImageFormat toFormat) {
  return TargetName(sourceName, std::string(FormatExtension(toFormat)));
}

std::string TargetName(const std::string& sourceName, const std::string& upperExtension) {
  std::string base = sourceName;
  const std::size_t dot = sourceName.rfind('.');
  if (dot != std::string::npos && dot != 0) base.resize(dot);

  std::string extension = upperExtension;
  if (std::any_of(sourceName.begin(), sourceName.end(), IsAsciiLower)) {
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return base + "." + extension;
}

}  // namespace vornis
