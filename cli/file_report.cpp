#include "cli/file_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cart/probe.h"

namespace vornis {

FileReport ReportOn(const std::string& given) {
  FileReport r;
  r.Given = given;
  r.Entry.Name = given;
  r.Entry.Attr = AttrArchive;
  r.Entry.Seq = 1;

  struct stat st {};
  if (::stat(r.Entry.Name.c_str(), &st) != 0) {
    r.Error = std::strerror(errno);
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    r.Error = std::strerror(EISDIR);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.Error = "not a regular file";
    return r;
  }
  r.Known = true;
  r.Entry.Size = static_cast<std::int64_t>(st.st_size);

  const ProbeResult probe = ProbeImage(r.Entry);
  r.Info = probe.Info;
  if (probe.Outcome == ProbeOutcome::FileError) {
    r.Error = std::strerror(probe.Errno);
    return r;
  }
  if (!probe.IsImage()) {
    r.Kind = FileKind::NotAnImage;
    r.Error = "not a cartridge image";
    return r;
  }
  r.Error = ReadImageFacts(r.Entry.Name, r.Info, r.Facts);
  if (r.Error.empty()) r.Kind = FileKind::Image;
  return r;
}

}  // namespace vornis
