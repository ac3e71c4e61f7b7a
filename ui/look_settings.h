#pragma once
// The colours and keys the toolkit's lists, windows and forms take by default: one set for a
// colour display, one for a monochrome one.

#include <cstdint>

#include "common/key_code.h"

namespace vornis {

struct LookSettings {
  // Windows.
  std::uint8_t WindowFrame, WindowInterior, WindowTitle, WindowCloseIcon;
  // The file browser's list.
  std::uint8_t ListFrame, ListTitle, ListNormal, ListHighlight, ListMessage;
  // Dialogs and forms.
  std::uint8_t DialogFrame, DialogTitle, DialogBody;
  std::uint8_t FieldTitle, FieldNormal, FieldFocused, FieldHotKey;
  std::uint8_t ButtonNormal, ButtonFocused, ButtonHotKey, ButtonShadow;
  // The message box.
  std::uint8_t BoxFrame, BoxTitle, BoxBody;
  // Window keys: move, resize, zoom.
  KeyCode MoveKey, ResizeKey, ZoomKey;
  // Hot letters on a focused radio line and a focused button.
  std::uint8_t FieldFocusedHotKey, ButtonFocusedHotKey;
};

// The program's background behind every window: the whole screen in the light shade (0xB1),
// bright white on black, on either display.
struct BackgroundFill {
  std::uint8_t Attr, Char;
};
constexpr BackgroundFill ProgramBackground{.Attr = 0x0F, .Char = 0xB1};

const LookSettings& ColourLook();
const LookSettings& MonochromeLook();

// One toolkit's look in force (Installed by the Toolkit; RestoreLookDefaults sets it).
struct LookState {
  const LookSettings* Look = &ColourLook();
};

// The set in force.
const LookSettings& CurrentLook();
// Reloads the set that IsColourDisplay selects now.
void RestoreLookDefaults();

}  // namespace vornis
