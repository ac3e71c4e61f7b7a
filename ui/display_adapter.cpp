#include "ui/display_adapter.h"

#include "ui/toolkit.h"

namespace vornis::DisplayAdapter {

bool IsColourDisplay() {
  return !Toolkit::Current().ForcedMonochrome && Toolkit::TheConsole().CanShowColour();
}
void SetMonochromeMode(bool on) {
  Toolkit::Current().ForcedMonochrome = on;
}

}  // namespace vornis::DisplayAdapter
