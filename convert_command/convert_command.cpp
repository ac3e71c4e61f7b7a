#include "convert_command/convert_command.h"

#include <sys/stat.h>

#include <iterator>
#include <string>

#include "browser/replace_question.h"
#include "cart/copier_convert.h"
#include "convert/convert_image.h"
#include "convert_command/convert_boxes.h"
#include "convert_command/dialog_look.h"
#include "convert_command/run_conversion.h"
#include "forms/form_button.h"
#include "forms/form_keys.h"
#include "forms/input_form.h"
#include "forms/radio_group.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"

namespace vornis {
namespace {

// The dialog box, its colours and its help line.
using namespace dialog_look;

constexpr const char* FormatLines[] = {"Super Magicom", "Multi Game Doctor", "Binary Image"};

// Beyond the design: the other copiers' layouts, on a second page that Alt+M shows in place of
// the design's To group (and Alt+M again takes away); the design's page keeps its fields,
// places, keys and Tab order. The second page's group holds every other target of the
// copier-layout table, at the To group's place, a line for each.
constexpr int EndCodeOtherPage = 5;
constexpr int ToX = 36, GroupY = 7, GroupWidth = 21;
constexpr int NoteRow = 11, HintRow = 13;
constexpr const char* MoreHint = "Alt+M: more layouts (SWC, FIG, GD3, UFO, SFC)";
constexpr const char* BackHint = "Alt+M: back to the three layouts";

struct OtherTarget {
  const char* Line;
  CopierTarget Target;
};
constexpr OtherTarget OtherTargets[] = {
    {"Super Wild Card", {CopierLayout::SuperWildCard, "SWC"}},
    {"Pro Fighter", {CopierLayout::ProFighter, "FIG"}},
    {"Game Doctor SF3", {CopierLayout::GameDoctor, "GD3"}},
    {"Super UFO", {CopierLayout::SuperUfo, "UFO"}},
    {"Headerless SFC", {CopierLayout::Headerless, "SFC"}},
};

// Alt+M, taking no focus: ends the form so that the other page is shown.
class PageKey : public FormField {
 public:
  void Draw(bool /*focused*/) override {}
  FieldResult HandleKey(KeyCode key) override {
    return key == KeyAlt('M') ? FieldResult::End(EndCodeOtherPage) : FieldResult::NotMine();
  }
  bool TakesFocus() const override { return false; }
};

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

RadioGroup FormatGroup(int x, std::string_view title, ImageFormat preselected, bool colour) {
  RadioGroup g(x, GroupY, GroupWidth, 4, title);
  for (int line = 1; line <= 3; ++line)
    g.AddLine(FormatLines[line - 1], KeyNone, line == preselected);
  if (colour) g.SetColours(DialogRadioColours);
  return g;
}

// The second page's To group: the first line that is not the image's own layout preselected.
RadioGroup OtherTargetGroup(const CartInfoRecord& image, bool colour) {
  RadioGroup g(ToX, GroupY, GroupWidth, 1 + static_cast<int>(std::size(OtherTargets)),
               "Convert To:");
  bool chosen = false;
  for (const OtherTarget& t : OtherTargets) {
    const bool pick = !chosen && t.Target.Layout != image.Layout;
    chosen = chosen || pick;
    g.AddLine(t.Line, KeyNone, pick);
  }
  if (colour) g.SetColours(DialogRadioColours);
  return g;
}

// Blanks cells of the box's interior in its body colour (a group taken away, a hint changed).
void ClearCells(int x, int y, int width, int height, bool colour) {
  const std::string blanks(static_cast<std::size_t>(width), ' ');
  for (int row = y; row < y + height; ++row)
    ScreenWriter::WriteTextAt(x, row, colour ? BoxBody : BoxBodyMono, blanks);
}

void WriteHint(const char* text, bool colour) {
  ClearCells(BoxX1 + 1, HintRow, BoxX2 - BoxX1 - 1, 1, colour);
  const int width = BoxX2 - BoxX1 - 1;
  const int x = BoxX1 + 1 + (width - static_cast<int>(std::string_view(text).size())) / 2;
  ScreenWriter::WriteTextAt(x, HintRow, colour ? BoxBody : BoxBodyMono, text);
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
                                     const CopierConversion& plan) {
  ConvertPlacement placement;
  if (copy) placement.TargetDir = ".";
  ConvertRequest request;
  request.SourceName = namedAfter.empty() ? entry.Name : namedAfter;
  request.From = image.Format;
  request.To = plan.To;
  ConvertPlacement named = placement;
  if (!plan.Extension.empty()) named.Extension = plan.Extension;
  const std::string path = TargetPathOf(request, named);
  for (;;) {
    if (!LeadsToSource(path, image)) {
      const ReplaceAnswer answer = AskBeforeReplacing(path);
      if (answer == ReplaceAnswer::Cancel) return std::nullopt;
      placement.ReplaceTarget = answer == ReplaceAnswer::Replace;
    }
    const ConvertResult result = copy ? RunConversion(copy, plan, placement)
                                      : RunConversion(entry.Name, image, plan, placement);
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
  PageKey pageKey;
  RadioGroup from = FormatGroup(13, "Convert From:", image.Format, colour);
  RadioGroup to = FormatGroup(ToX, "Convert To:", image.DefaultTarget, colour);
  RadioGroup other = OtherTargetGroup(image, colour);
  FormButton ok(60, 8, "   ~O~K   ", EndCodeOk);
  ok.SetHotKey(KeyAlt('O'));
  FormButton cancel(60, 10, " ~C~ancel ", EndCodeCancel);
  cancel.SetHotKey(KeyAlt('C'));

  ScreenWriter::DrawTitledFrame(BoxX1, BoxY1, BoxX2, BoxY2, colour ? BoxBorder : BoxBorderMono,
                                colour ? BoxTitle : BoxTitleMono, colour ? BoxBody : BoxBodyMono,
                                FrameStyle::Double, Cp437(" Convert: ") + DisplayName(entry.Name));
  ScreenWriter::WriteCentred(24, colour ? HelpColour : HelpMono, HelpLine);

  // A file in another copier's layout: From stands on the nearest of the three, and the layout
  // it really is in is named under the group.
  if (image.Layout != CopierLayout::SuperMagicom && image.Layout != CopierLayout::Headerless) {
    std::string found = std::string("(") + LayoutRow(image.Layout).Name + ")";
    ScreenWriter::WriteTextAt(15, NoteRow, colour ? BoxBody : BoxBodyMono, found);
  }
  WriteHint(MoreHint, colour);

  // The design's page and the second one: the same fields but for the To group.
  InputForm designed, others;
  for (InputForm* form : {&designed, &others}) {
    form->SetHotKeyStyle(HotKeyStyle::Alt);
    form->AddField(keys);
    form->AddField(pageKey);
    form->AddField(from);
    form->AddField(form == &designed ? to : other);
    form->AddField(ok);
    form->AddField(cancel);
  }
  constexpr int ToField = 3;
  ScreenWriter::ShowCursor();

  InputForm* form = &designed;
  int end = EndCodeCancel;
  CopierConversion plan;
  for (;;) {
    end = form->Run();
    if (end == EndCodeOtherPage) {
      // The other page: its To group in place of this one's, the focus on it.
      const bool toOthers = form == &designed;
      ClearCells(ToX, GroupY, GroupWidth, 1 + static_cast<int>(std::size(OtherTargets)), colour);
      WriteHint(toOthers ? BackHint : MoreHint, colour);
      form = toOthers ? &others : &designed;
      form->SetFocus(ToField);
      continue;
    }
    const auto source = static_cast<ImageFormat>(from.SelectedLine());
    // The pair is tested before the end code: a valid choice leaves with either code, an
    // invalid one only with Cancel. Otherwise the form simply runs again, unchanged. On the
    // second page a layout is valid when it is not the file's own.
    bool valid = false;
    if (form == &designed) {
      const auto target = static_cast<ImageFormat>(to.SelectedLine());
      valid = source == image.Format && target != image.Format;
      if (valid) plan = PlanCopierConversion(image, image.Identity.Size, DesignTarget(target));
    } else {
      const CopierTarget target =
          OtherTargets[static_cast<std::size_t>(other.SelectedLine() - 1)].Target;
      plan = PlanCopierConversion(image, image.Identity.Size, target);
      valid = source == image.Format && !plan.Already;
    }
    if (valid) break;
    if (end == EndCodeCancel) break;
  }
  if (end != EndCodeOk) return std::nullopt;
  if (!plan.Refusal.empty()) {
    ShowOrderUnknownBox();
    KeyboardInput::FlushKeys();
    return std::nullopt;
  }
  // The bar is drawn on row 12, which the second page's group reaches: it goes on blank cells.
  if (form == &others)
    ClearCells(ToX, GroupY, GroupWidth, 1 + static_cast<int>(std::size(OtherTargets)), colour);
  return Convert(entry, image, copy, namedAfter, plan);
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
