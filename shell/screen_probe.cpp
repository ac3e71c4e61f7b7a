#include "shell/screen_probe.h"

#include "common/file_error.h"

namespace vornis {

CartInfoRecord CartInfo;

ProbeResult ProbeFileIntoCartInfo(const FileEntry& entry) {
  ProbeResult probe = ProbeImage(entry);
  probe.StoreIn(CartInfo);
  return probe;
}

std::optional<ProgramEnd> EndOnFileError(const ProbeResult& probe) {
  if (probe.Outcome != ProbeOutcome::FileError) return std::nullopt;
  return FileErrorEnd(DosErrorFromErrno(probe.Errno), CallSite{SiteProbe, probe.Site});
}

}  // namespace vornis
