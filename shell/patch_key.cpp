/*
 * Applies one patch to one image from start to finish. PatchKey probes and reads the image,
 * gathers the patches of the current folder and its zips, has one chosen in a dialog, and applies
 * it to the copy in memory. The patched bytes go to disk only at WriteWholeFile, near the end. A
 * failure is told through Refuse and a cancelled dialog or question ends without a box; both
 * return nothing, and only a finished write returns a name.
 */
#include "shell/patch_key.h"

#include <algorithm>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "browser/replace_question.h"
#include "cart/probe.h"
#include "convert_command/dialog_look.h"
#include "convert_command/progress_bar.h"
#include "db/match.h"
#include "forms/form_button.h"
#include "forms/form_keys.h"
#include "forms/input_form.h"
#include "forms/message_box.h"
#include "forms/radio_group.h"
#include "image_stream/match_bytes.h"
#include "patch/patch_files.h"
#include "patch/patch_folder.h"
#include "patch/patch_image.h"
#include "patch/patch_numbers.h"
#include "shell/wrapped_box.h"
#include "shell/zipped_patches.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/text_fit.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

// The conversion dialog's box, colours and help line: the patch dialog is its sibling.
using namespace dialog_look;
// The list: its column, width and rows (the title's included).
constexpr int ListX = 13, ListY = 7, ListWidth = 44, ListHeight = 4;
// Lines in the boxes are cut to this many cells.
constexpr std::size_t BoxText = 60;

void PaintBackground() {
  ScreenWriter::FillWholeScreen(ProgramBackground.Attr, ProgramBackground.Char);
}

void ShowBox(const char* title, const std::vector<std::u32string>& texts) {
  ShowWrappedBox(title, texts, BoxText);
}

// Copies the reasons so that the closing line can follow them. PatchKey returns nothing right
// after each call.
void Refuse(const std::vector<std::u32string>& why) {
  std::vector<std::u32string> texts = why;
  texts.push_back(Cp437("Nothing was written."));
  ShowBox(" Patch Error: ", texts);
}

// The patch chosen from the folder's, or nothing on Cancel or Esc.
std::optional<PatchFileEntry> ChoosePatch(const FileEntry& entry,
                                          const std::vector<PatchFileEntry>& patches) {
  const bool colour = DisplayAdapter::IsColourDisplay();
  ScreenWriter::DrawTitledFrame(BoxX1, BoxY1, BoxX2, BoxY2, colour ? BoxBorder : BoxBorderMono,
                                colour ? BoxTitle : BoxTitleMono, colour ? BoxBody : BoxBodyMono,
                                FrameStyle::Double, Cp437(" Patch: ") + DisplayName(entry.Name));
  ScreenWriter::WriteCentred(24, colour ? HelpColour : HelpMono, HelpLine);
  FormKeys keys;
  RadioGroup list(ListX, ListY, ListWidth, ListHeight, "Apply Patch:");
  for (std::size_t i = 0; i < patches.size(); ++i) {
    const PatchFileEntry& p = patches[i];
    // The kind and the mark are built first and kept whole; only the name gives way when the line
    // is too long.
    const std::u32string tail = Cp437(std::string(" ") + PatchKindName(p.Kind) +
                                      (p.ForThisImage ? ", for this image" : ""));
    // With a tail of 20 cells, 44 - 4 - 20 leaves 20 for the name. The result is unsigned, so a
    // tail must not exceed 40 cells.
    const auto room = static_cast<std::size_t>(ListWidth - 4) - tail.size();
    // The first line starts selected. PatchKey has sorted the list by then, so that is a patch
    // made for this image whenever there is one.
    list.AddGlyphLine(ShortenMiddle(DisplayName(p.Name), room) + tail, i == 0);
  }
  if (colour) list.SetColours(DialogRadioColours);
  FormButton ok(60, 8, "   ~O~K   ", EndCodeOk);
  ok.SetHotKey(KeyAlt('O'));
  FormButton cancel(60, 10, " ~C~ancel ", EndCodeCancel);
  cancel.SetHotKey(KeyAlt('C'));
  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Alt);
  form.AddField(keys);
  form.AddField(list);
  form.AddField(ok);
  form.AddField(cancel);
  ScreenWriter::ShowCursor();
  const int end = form.Run();
  ScreenWriter::HideCursor();
  if (end != EndCodeOk) return std::nullopt;
  return patches[static_cast<std::size_t>(list.SelectedLine() - 1)];
}

// The lookup that PatchKey hands to PatchImage and also calls itself on the patched bytes. It
// holds the set by reference, so it must not outlive databases.
KnownAs KnownIn(DatabaseSet& databases) {
  return [&databases](std::span<const std::uint8_t> plain) -> std::optional<std::string> {
    const std::vector<Database>& all = databases.Databases();
    databases.TakeErrors();  // the details window says what could not be read
    if (all.empty()) return std::nullopt;
    const auto match = MatchImageBytes(all, plain);
    if (!match) return std::nullopt;
    return match->Name;
  };
}

std::u32string ChecksumText(const CartSoundness& cart) {
  if (!cart.HasHeader) return Cp437("Checksum: no cartridge header");
  char text[64];
  std::snprintf(text, sizeof text, "Checksum: %04X (complement %04X), ", cart.Stored,
                cart.Complement);
  // The first piece is copied out here because the branch below writes into the same buffer again.
  // With four digits to a number the pieces are 34 and 29 characters, well within 64.
  std::string line = text;
  if (cart.Agrees) {
    line += "right";
  } else {
    std::snprintf(text, sizeof text, "wrong: the image sums to %04X", cart.Computed);
    line += text;
  }
  return Cp437(line);
}

}  // namespace

std::optional<std::string> PatchKey(const FileEntry& entry, FileBrowser& browser,
                                    DatabaseSet& databases) {
  const ProbeResult probe = ProbeImage(entry);
  if (!probe.IsImage()) {
    Refuse({DisplayName(entry.Name) + Cp437(" is not a cartridge image.")});
    return std::nullopt;
  }
  // The limit has room for a copier header on top of the largest image, so an image of full size
  // that carries one is still read.
  ReadWhole image = ReadWholeFile(entry.Name, MaxPatchTarget + PatchCopierHeaderSize);
  // The probe and this read are two separate looks at the file. If it was replaced between them,
  // the probe's header facts would be applied to other bytes, so a different identity counts as an
  // error. A read error already found is kept.
  if (image.Error.empty() && image.Identity != probe.Info.Identity)
    image.Error = "changed since it was listed";
  if (!image.Error.empty()) {
    Refuse({DisplayName(entry.Name) + Cp437(": " + image.Error + ".")});
    return std::nullopt;
  }
  PlainImage plain = PlainImageOf(std::move(image.Bytes), &probe.Info);
  // Taken while plain is still here, since PatchImage is given it further down. Both searches
  // compare these with the source checksum a patch states.
  const ImageCrcs crcs = CrcsOf(plain);
  std::vector<PatchFileEntry> patches = PatchFilesIn(".", &crcs);
  // The entries are copied into the common list, but zipped stays alive with the bytes, which are
  // looked up by name once a patch is chosen.
  ZippedPatches zipped = ZippedPatchesIn(".", &crcs);
  patches.insert(patches.end(), zipped.Entries.begin(), zipped.Entries.end());
  // Those made for this image first, then by name, a zip's members among the files.
  std::stable_sort(patches.begin(), patches.end(),
                   [](const PatchFileEntry& a, const PatchFileEntry& b) {
                     // The mark decides first and names are compared only between equals: a marked
                     // "b.bps" comes before an unmarked "a.ips".
                     if (a.ForThisImage != b.ForThisImage) return a.ForThisImage;
                     return a.Name < b.Name;
                   });
  if (patches.empty()) {
    Refuse({Cp437("No patch (IPS, BPS, UPS) is in this folder or its zips.")});
    return std::nullopt;
  }

  // The browser goes only now, when there is something to choose from, so the refusals above leave
  // its window in place. PatchKey does not put it back on the paths below, Cancel included; that
  // is left to the caller.
  browser.RemoveWindow();
  PaintBackground();
  const std::optional<PatchFileEntry> chosen = ChoosePatch(entry, patches);
  if (!chosen) return std::nullopt;

  const std::string out = PatchedName(entry.Name);
  // Asked before the patch is read or applied, so Cancel discards no work. The answer is used
  // again at the write.
  const ReplaceAnswer answer = AskBeforeReplacing(out);
  if (answer == ReplaceAnswer::Cancel) return std::nullopt;

  // The bar follows the steps: cells 0 to 6 once the patch is read, 7 to 13 once it is applied,
  // and the rest once the file is written.
  ProgressBar bar;
  bar.Begin();
  ReadWhole patch;
  // A zipped patch was read during the search and is moved out of the map, which is fine as one
  // call applies one patch. A patch file of the folder is read only now, so it can still fail
  // here.
  if (const auto member = zipped.Bytes.find(chosen->Name); member != zipped.Bytes.end())
    patch.Bytes = std::move(member->second);
  else
    patch = ReadWholeFile(chosen->Name, MaxPatchSize);
  if (!patch.Error.empty()) {
    Refuse({DisplayName(chosen->Name) + Cp437(": " + patch.Error + ".")});
    return std::nullopt;
  }
  for (int cell = 0; cell <= 6; ++cell) bar.Mark(cell);
  const PatchInput input{chosen->Name, patch.Bytes};
  const KnownAs known = KnownIn(databases);
  // PatchImage takes a row of patches, and this is a row of one. The image is moved in, so plain
  // must not be used after this line.
  PatchImageResult result = PatchImage(std::move(plain), std::span(&input, 1), {}, known);
  if (!result) {
    // The reason names the patch by its bytes: shown as every name from outside.
    Refuse({DisplayName(result.Error)});
    return std::nullopt;
  }
  for (int cell = 7; cell <= 13; ++cell) bar.Mark(cell);
  // Matched before the bytes go to the writer.
  const auto name = databases.Databases().empty() ? std::nullopt : known(result->Image.Bytes);
  // The image is moved out of result here; the box below uses only its Steps and Cart.
  const FileBytes written = FileBytesOf(std::move(result->Image));
  if (!written.Error.empty()) {
    Refuse({Cp437(written.Error + ".")});
    return std::nullopt;
  }
  // Overwriting is allowed only after the answer Replace. Otherwise a file that took the name
  // since the question makes the write fail with EEXIST, which gets its own wording below.
  const int error =
      WriteWholeFile(out, written.Header, written.Body, answer == ReplaceAnswer::Replace);
  if (error != 0) {
    Refuse({DisplayName(out) + Cp437(error == EEXIST
                                         ? ": the name was taken meanwhile."
                                         : std::string(": ") + std::strerror(error) + ".")});
    return std::nullopt;
  }
  for (int cell = 14; cell <= LastProgressCell; ++cell) bar.Mark(cell);

  std::vector<std::u32string> said;
  said.push_back(DisplayName(entry.Name) + Cp437(" + ") + DisplayName(chosen->Name) +
                 Cp437(" -> ") + DisplayName(out));
  for (const PatchStep& step : result->Steps) {
    said.push_back(Cp437(std::string(PatchKindName(step.Kind)) + ": ") + DisplayName(step.Why));
    // The line appears only when the patch states a target checksum and the result matches it.
    if (step.TargetCrcStated && step.TargetCrcAgrees)
      said.push_back(Cp437("Target CRC-32: " + Crc32Hex(step.TargetCrc) + ", as the patch states"));
  }
  said.push_back(ChecksumText(result->Cart));
  // Without databases nothing was looked up, so the line is left out; "not found" therefore means
  // that a search was made.
  if (!databases.Databases().empty()) {
    said.push_back(Cp437("Database: ") + (name ? DisplayName(*name) : Cp437("not found")));
  }
  ShowBox(" Patch ", said);
  return out;
}

}  // namespace vornis
