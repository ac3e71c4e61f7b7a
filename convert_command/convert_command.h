#pragma once
// The C key of the main screen: refuses what cannot be an image, otherwise asks for the source
// and target layouts and converts.

#include <optional>

#include "browser/file_browser.h"
#include "cart/cart_info.h"
#include "common/file_entry.h"
#include "convert/convert_image.h"
#include "convert_command/run_conversion.h"

namespace vornis {

// image: what the probe has just read from the entry, or null when it is not an image or its
// attributes rule it out (CanBeConverted), which shows the error box. The browser is the main
// screen's: the command takes its window off the screen before it paints its own. The shell
// redraws afterwards. Returns what the converter reported, or nothing when no conversion ran;
// a refusal has had its box by then, a file error or an interrupt is the caller's to act on.
// copy: how the confirmed conversion is made when image is not the entry's own file (an
// archive's member, whose copy goes into the current directory under the name namedAfter
// takes); empty, the entry's file is converted, next to it. Before the copy replaces a file
// of its name, AskBeforeReplacing asks; on Cancel nothing is written and nothing returned.
std::optional<ConvertResult> ConvertCommand(const FileEntry& entry, const CartInfoRecord* image,
                                            FileBrowser& browser, const ImageCopy& copy = {},
                                            const std::string& namedAfter = {});

// The error box for an entry that is no longer the file the list showed, in place of the dialog.
void RefuseChangedEntry(FileBrowser& browser);

// Attribute bits that mark an entry as something that cannot be converted.
constexpr std::uint8_t RefusedAttributes =
    AttrHidden | AttrSystem | AttrVolumeLabel | AttrDirectory;

// False for an entry the command refuses without a probe.
constexpr bool CanBeConverted(const FileEntry& entry) {
  return (entry.Attr & RefusedAttributes) == 0;
}

}  // namespace vornis
