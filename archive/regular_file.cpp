#include "archive/regular_file.h"

#include "common/path_open.h"

namespace vornis {

UniqueFd OpenRegularFile(const std::string& path, struct stat& opened, std::string& error) {
  error.clear();
  OpenedPath file = OpenPath(path, OpenAs::Reading);
  if (!file) {
    error = OpenErrorText(file);
    return UniqueFd();
  }
  if (!file.IsRegular()) return UniqueFd();
  opened = file.Stat;
  return std::move(file.Fd);
}

}  // namespace vornis
