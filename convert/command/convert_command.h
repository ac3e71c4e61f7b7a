#pragma once
// The C key of the main screen: refuses what cannot be an image, otherwise asks for the source
// and target layouts and converts.

#include "common/file_entry.h"
#include "ui/browser/file_browser.h"

namespace vornis {

// The browser is the main screen's: the command takes its window off the screen before it
// paints its own. The shell redraws afterwards.
void ConvertCommand(FileEntry entry, FileBrowser& browser);

// Attribute bits that mark an entry as something that cannot be converted.
constexpr std::uint8_t RefusedAttributes =
    AttrHidden | AttrSystem | AttrVolumeLabel | AttrDirectory;

}  // namespace vornis
