#include "archive/regular_file.h"

#include "common/path_open.h"

namespace vornis {

Result<RegularFile, FileOpen> OpenRegularFile(const std::string& path) {
  using Opened = Result<RegularFile, FileOpen>;
  OpenedPath file = OpenPath(path, OpenAs::Reading);
  if (!file) return Opened::Failure(FileOpen::Failed, OpenErrorText(file));
  if (!file.IsRegular()) return Opened::Failure(FileOpen::NotRegular, {});
  RegularFile opened;
  opened.Fd = std::move(file.Fd);
  opened.Stat = file.Stat;
  return Opened::Success(std::move(opened));
}

}  // namespace vornis
