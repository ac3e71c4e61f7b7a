#include "ui/look_settings.h"

#include "ui/display_adapter.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

constexpr LookSettings Colour{/*Window*/ 0x1E,
                              0x1F,
                              0x1E,
                              0x1A,
                              /*List*/ 0x1B,
                              0x1E,
                              0x1F,
                              0x3F,
                              0x1E,
                              /*Dialog*/ 0x70,
                              0x70,
                              0x70,
                              /*Field*/ 0x70,
                              0x70,
                              0x1F,
                              0x74,
                              /*Button*/ 0x20,
                              0x2F,
                              0x2E,
                              0x08,
                              /*Box*/ 0x4F,
                              0x4E,
                              0x4F,
                              KeyCtrlF5,
                              KeyAltF5,
                              KeyF5,
                              /*Focused hot keys*/ 0x1E,
                              0x2E};

constexpr LookSettings Monochrome{/*Window*/ 0x70,
                                  0x70,
                                  0x70,
                                  0x70,
                                  /*List*/ 0x07,
                                  0x0F,
                                  0x07,
                                  0x70,
                                  0x0F,
                                  /*Dialog*/ 0x07,
                                  0x0F,
                                  0x07,
                                  /*Field*/ 0x0F,
                                  0x07,
                                  0x70,
                                  0x0F,
                                  /*Button*/ 0x70,
                                  0x0F,
                                  0x78,
                                  0x07,
                                  /*Box*/ 0x70,
                                  0x70,
                                  0x70,
                                  KeyCtrlF5,
                                  KeyAltF5,
                                  KeyF5,
                                  /*Focused hot keys*/ 0x78,
                                  0x01};

}  // namespace

const LookSettings& ColourLook() {
  return Colour;
}
const LookSettings& MonochromeLook() {
  return Monochrome;
}
const LookSettings& CurrentLook() {
  return *Toolkit::Current().Look;
}
void RestoreLookDefaults() {
  Toolkit::Current().Look = DisplayAdapter::IsColourDisplay() ? &Colour : &Monochrome;
}

}  // namespace vornis
