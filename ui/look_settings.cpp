#include "ui/look_settings.h"

#include "ui/display_adapter.h"
#include "ui/installed.h"

namespace vornis {
namespace {

constexpr LookSettings Colour{
    .WindowFrame = 0x1E,
    .WindowInterior = 0x1F,
    .WindowTitle = 0x1E,
    .WindowCloseIcon = 0x1A,
    .ListFrame = 0x1B,
    .ListTitle = 0x1E,
    .ListNormal = 0x1F,
    .ListHighlight = 0x3F,
    .ListMessage = 0x1E,
    .DialogFrame = 0x70,
    .DialogTitle = 0x70,
    .DialogBody = 0x70,
    .FieldTitle = 0x70,
    .FieldNormal = 0x70,
    .FieldFocused = 0x1F,
    .FieldHotKey = 0x74,
    .ButtonNormal = 0x20,
    .ButtonFocused = 0x2F,
    .ButtonHotKey = 0x2E,
    .ButtonShadow = 0x08,
    .BoxFrame = 0x4F,
    .BoxTitle = 0x4E,
    .BoxBody = 0x4F,
    .MoveKey = KeyCtrlF5,
    .ResizeKey = KeyAltF5,
    .ZoomKey = KeyF5,
    .FieldFocusedHotKey = 0x1E,
    .ButtonFocusedHotKey = 0x2E,
};

constexpr LookSettings Monochrome{
    .WindowFrame = 0x70,
    .WindowInterior = 0x70,
    .WindowTitle = 0x70,
    .WindowCloseIcon = 0x70,
    .ListFrame = 0x07,
    .ListTitle = 0x0F,
    .ListNormal = 0x07,
    .ListHighlight = 0x70,
    .ListMessage = 0x0F,
    .DialogFrame = 0x07,
    .DialogTitle = 0x0F,
    .DialogBody = 0x07,
    .FieldTitle = 0x0F,
    .FieldNormal = 0x07,
    .FieldFocused = 0x70,
    .FieldHotKey = 0x0F,
    .ButtonNormal = 0x70,
    .ButtonFocused = 0x0F,
    .ButtonHotKey = 0x78,
    .ButtonShadow = 0x07,
    .BoxFrame = 0x70,
    .BoxTitle = 0x70,
    .BoxBody = 0x70,
    .MoveKey = KeyCtrlF5,
    .ResizeKey = KeyAltF5,
    .ZoomKey = KeyF5,
    .FieldFocusedHotKey = 0x78,
    .ButtonFocusedHotKey = 0x01,
};

}  // namespace

const LookSettings& ColourLook() {
  return Colour;
}
const LookSettings& MonochromeLook() {
  return Monochrome;
}
const LookSettings& CurrentLook() {
  return *Installed<LookState>::Get().Look;
}
void RestoreLookDefaults() {
  Installed<LookState>::Get().Look = DisplayAdapter::IsColourDisplay() ? &Colour : &Monochrome;
}

}  // namespace vornis
