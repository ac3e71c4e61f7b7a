#include "convert_command/convert_command.h"

#include <sys/stat.h>

#include "browser/replace_question.h"
#include "convert/convert_image.h"
#include "convert_command/convert_boxes.h"
#include "convert_command/run_conversion.h"
#include "forms/form_button.h"
#include "forms/form_keys.h"
#include "forms/input_form.h"
#include "forms/radio_group.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"

namespace vornis {
namespace {

// The dialog box and its colours: colour, then monochrome.
constexpr int BoxX1 = 10, BoxY1 = 5, BoxX2 = 70, BoxY2 = 14;
constexpr std::uint8_t BoxBorder = 0x4C, BoxBorderMono = 0x0F;
constexpr std::uint8_t BoxTitle = 0x4F, BoxTitleMono = 0x00;
constexpr std::uint8_t BoxBody = 0x4E, BoxBodyMono = 0x0F;
constexpr std::uint8_t HelpColour = 0x4F, HelpMono = 0x0F;
constexpr const char* HelpLine = "Press TAB to switch fields, or ESC to quit";

constexpr const char* FormatLines[] = {"Super Magicom", "Multi Game Doctor", "Binary Image"};

void PaintBackground() {
  ScreenWriter::FillWholeScreen(ProgramBackground.Attr, ProgramBackground.Char);
}

void ErrorPath(FileBrowser& browser, void (*showBox)()) {
  browser.RemoveWindow();
  PaintBackground();
  showBox();
  ScreenWriter::ClearScreen();
  ScreenWriter::MoveCursor(1, 1);
  PaintBackground();
}

// The dialog's groups in colour: white titles and hot keys on red, the focused line on blue.
constexpr RadioColours DialogRadioColours{
    .Title = 0x4F, .Normal = 0x4E, .Focused = 0x1F, .HotKey = 0x4F, .FocusedHotKey = 0x1E};

RadioGroup FormatGroup(int x, std::string_view title, ImageFormat preselected, bool colour) {
  RadioGroup g(x, 7, 21, 4, title);
  for (int line = 1; line <= 3; ++line)
    g.AddLine(FormatLines[line - 1], KeyNone, line == preselected);
  if (colour) g.SetColours(DialogRadioColours);
  return g;
}

// Whether path leads to the file the image is read from: the converter refuses that copy
// itself, with its own box, so there is nothing to ask.
bool LeadsToSource(const std::string& path, const CartInfoRecord& image) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 &&
         static_cast<std::uint64_t>(st.st_dev) == image.Identity.Device &&
         static_cast<std::uint64_t>(st.st_ino) == image.Identity.Inode;
}

// The confirmed conversion. A file that has the target's name is replaced only after the user
// chose Replace; with nothing there the copy replaces nothing, and a file that takes the name
// meanwhile is asked about in turn.
std::optional<ConvertResult> Convert(const FileEntry& entry, const CartInfoRecord& image,
                                     const ImageCopy& copy, const std::string& namedAfter,
                                     ImageFormat source, ImageFormat target) {
  ConvertPlacement placement;
  if (copy) placement.TargetDir = ".";
  ConvertRequest request;
  request.SourceName = namedAfter.empty() ? entry.Name : namedAfter;
  request.From = source;
  request.To = target;
  const std::string path = TargetPathOf(request, placement);
  for (;;) {
    if (!LeadsToSource(path, image)) {
      const ReplaceAnswer answer = AskBeforeReplacing(path);
      if (answer == ReplaceAnswer::Cancel) return std::nullopt;
      placement.ReplaceTarget = answer == ReplaceAnswer::Replace;
    }
    const ConvertResult result = copy ? RunConversion(copy, source, target, placement)
                                      : RunConversion(entry.Name, image, source, target, placement);
    if (result.Outcome != ConvertOutcome::RefusedTargetExists || placement.ReplaceTarget)
      return result;
  }
}

std::optional<ConvertResult> DialogPath(const FileEntry& entry, const CartInfoRecord& image,
                                        FileBrowser& browser, const ImageCopy& copy,
                                        const std::string& namedAfter) {
  browser.RemoveWindow();
  PaintBackground();
  const bool colour = DisplayAdapter::IsColourDisplay();

  FormKeys keys;
  RadioGroup from = FormatGroup(13, "Convert From:", image.Format, colour);
  RadioGroup to = FormatGroup(36, "Convert To:", image.DefaultTarget, colour);
  FormButton ok(60, 8, "   ~O~K   ", EndCodeOk);
  ok.SetHotKey(KeyAlt('O'));
  FormButton cancel(60, 10, " ~C~ancel ", EndCodeCancel);
  cancel.SetHotKey(KeyAlt('C'));

  ScreenWriter::DrawTitledFrame(BoxX1, BoxY1, BoxX2, BoxY2, colour ? BoxBorder : BoxBorderMono,
                                colour ? BoxTitle : BoxTitleMono, colour ? BoxBody : BoxBodyMono,
                                FrameStyle::Double, Cp437(" Convert: ") + DisplayName(entry.Name));
  ScreenWriter::WriteCentred(24, colour ? HelpColour : HelpMono, HelpLine);

  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Alt);
  form.AddField(keys);
  form.AddField(from);
  form.AddField(to);
  form.AddField(ok);
  form.AddField(cancel);
  ScreenWriter::ShowCursor();

  int end = EndCodeCancel;
  ImageFormat source = FormatNotAnImage, target = FormatNotAnImage;
  for (;;) {
    end = form.Run();
    source = static_cast<ImageFormat>(from.SelectedLine());
    target = static_cast<ImageFormat>(to.SelectedLine());
    // The pair is tested before the end code: a valid choice leaves with either code, an
    // invalid one only with Cancel. Otherwise the form simply runs again, unchanged.
    if (source == image.Format && target != image.Format) break;
    if (end == EndCodeCancel) break;
  }
  if (end != EndCodeOk) return std::nullopt;
  return Convert(entry, image, copy, namedAfter, source, target);
}

}  // namespace

void RefuseChangedEntry(FileBrowser& browser) {
  ErrorPath(browser, ShowChangedBox);
}

std::optional<ConvertResult> ConvertCommand(const FileEntry& entry, const CartInfoRecord* image,
                                            FileBrowser& browser, const ImageCopy& copy,
                                            const std::string& namedAfter) {
  // Another user's link in another user's folder could lead anywhere the user may read: the
  // probe does not read through it, and it is told as what it is.
  if (CanBeConverted(entry) && IsForeignLink(entry.Name)) {
    ErrorPath(browser, ShowForeignLinkBox);
    return std::nullopt;
  }
  if (!CanBeConverted(entry) || image == nullptr) {
    ErrorPath(browser, ShowNotAnImageBox);
    return std::nullopt;
  }
  return DialogPath(entry, *image, browser, copy, namedAfter);
}

}  // namespace vornis
