#include "cli/file_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cart/probe.h"
#include "db/range_confirm.h"

namespace vornis {

FileReport ReportOn(const std::string& given, DatabaseSet* databases) {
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
  HashPlan plan;
  if (databases != nullptr)
    plan = HashPlanFor(databases->Databases(), r.Info.Identity.Size - r.Info.HeaderSize,
                       r.Info.HeaderSize);
  plan.RangeSha1 = false;  // a file can be read again for the few ranges a match needs
  r.Error = ReadImageFacts(r.Entry.Name, r.Info, r.Facts, plan);
  if (!r.Error.empty()) return r;
  r.Kind = FileKind::Image;
  if (databases != nullptr) {
    r.DatabasesRead = !databases->Databases().empty();
    if (!ConfirmRanges(r.Entry.Name, r.Info.Identity, r.Info.HeaderSize, databases->Databases(),
                       r.Facts.Hashes)) {
      r.Kind = FileKind::Unreadable;
      r.Error = "changed while it was read";
      return r;
    }
    r.Match = MatchImage(databases->Databases(), r.Facts.Hashes);
  }
  return r;
}

}  // namespace vornis
