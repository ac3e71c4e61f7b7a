#include "shell/convert_key.h"

#include "cart/cart_info.h"
#include "common/file_error.h"
#include "common/file_identity.h"
#include "convert_command/convert_command.h"
#include "shell/screen_probe.h"

namespace vornis {

std::optional<ProgramEnd> ConvertKey(const FileEntry& entry, FileBrowser& browser) {
  const CartInfoRecord* image = nullptr;
  if (CanBeConverted(entry)) {
    const ProbeResult probe = ProbeFileIntoCartInfo(entry);
    if (std::optional<ProgramEnd> end = EndOnFileError(probe)) return end;
    if (probe.IsImage()) image = &CartInfo;
    // The name may lead to another file since the list showed it (swapped for a link, say).
    if (image != nullptr && ChangedSinceListed(entry, image->Identity)) {
      RefuseChangedEntry(browser);
      return std::nullopt;
    }
  }
  const std::optional<ConvertResult> result = ConvertCommand(entry, image, browser);
  if (!result) return std::nullopt;
  if (result->Outcome == ConvertOutcome::FileError)
    return FileErrorEnd(result->DosError, CallSite{SiteConverter, result->Site});
  if (result->Outcome == ConvertOutcome::Interrupted) return CtrlBreakEnd();
  return std::nullopt;
}

}  // namespace vornis
