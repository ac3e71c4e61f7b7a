#include "shell/member_commands.h"

#include "archive/member_name.h"
#include "archive_image/member_image.h"
#include "common/file_error.h"
#include "convert_command/convert_command.h"
#include "forms/message_box.h"
#include "shell/info_window.h"
#include "shell/screen_probe.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/text_fit.h"

namespace vornis {
namespace {

// The box's lines are at most this wide; a longer text keeps its beginning and its end.
constexpr std::size_t BoxTextWidth = 60;

void ShowArchiveErrorBox(const ArchiveSource& archive, const ArchiveMember& member,
                         const std::string& reason) {
  MessageBox box(FrameStyle::Single, " Archive Error: ");
  box.AddLine(std::u32string());
  box.AddLine(U" " +
              ShortenMiddle(DisplayName(MemberName(archive.Path(), member.Path)), BoxTextWidth) +
              U" ");
  box.AddLine(U" " + ShortenMiddle(DisplayName(reason), BoxTextWidth) + U" ");
  box.AddLine(std::u32string());
  box.Run();
  KeyboardInput::FlushKeys();
}

// The probe on the member (none for a folder or the way back up, which name no member), what
// it found stored where the design's screens read it.
MemberProbe ProbeMemberIntoCartInfo(const ArchiveSource& archive, const ArchiveMember* member) {
  MemberProbe probe;
  if (member != nullptr) probe = ProbeMember(archive.Path(), archive.Listing(), *member);
  if (probe.Image) {
    CartInfo = *probe.Image;
  } else {
    CartInfo.FormatName = "Not an image";
    CartInfo.Format = FormatNotAnImage;
  }
  return probe;
}

}  // namespace

void ShowMemberInfo(const ArchiveSource& archive, const std::string& folder,
                    const FileEntry& entry) {
  const ArchiveMember* member = archive.Find(folder, entry.Name);
  MemberProbe probe;
  ShowInfo(entry, [&] {
    probe = ProbeMemberIntoCartInfo(archive, member);
    return probe.Image.has_value();
  });
  if (!probe.Error.empty()) ShowArchiveErrorBox(archive, *member, probe.Error);
}

std::optional<ProgramEnd> ConvertMemberKey(const ArchiveSource& archive, const std::string& folder,
                                           const FileEntry& entry, FileBrowser& browser) {
  const ArchiveMember* member = archive.Find(folder, entry.Name);
  if (!CanBeConverted(entry) || member == nullptr) {
    ConvertCommand(entry, nullptr, browser);
    return std::nullopt;
  }
  const MemberProbe probe = ProbeMemberIntoCartInfo(archive, member);
  if (!probe.Error.empty()) {
    browser.RemoveWindow();
    ShowArchiveErrorBox(archive, *member, probe.Error);
    return std::nullopt;
  }
  std::string streamError;
  const ImageCopy copy = [&](ConvertProgress& progress, const CopierConversion& plan,
                             const ConvertPlacement& placement) {
    // Next to the archive: the browser lists it from the current directory.
    MemberConversion c = ConvertMember(archive.Path(), archive.Listing(), *member, *probe.Image,
                                       plan, progress, placement);
    streamError = c.Error;
    // The member's own fault is told here, not as the file error that ends the program.
    if (!streamError.empty()) c.Result.Outcome = ConvertOutcome::FileError;
    return c.Result;
  };
  const std::optional<ConvertResult> result = ConvertCommand(
      entry, probe.Image ? &CartInfo : nullptr, browser, copy, MemberBaseName(member->Path));
  if (!result) return std::nullopt;
  if (!streamError.empty()) {
    ShowArchiveErrorBox(archive, *member, streamError);
    return std::nullopt;
  }
  if (result->Outcome == ConvertOutcome::FileError)
    return FileErrorEnd(result->DosError, CallSite{SiteConverter, result->Site});
  if (result->Outcome == ConvertOutcome::Interrupted) return CtrlBreakEnd();
  return std::nullopt;
}

}  // namespace vornis
