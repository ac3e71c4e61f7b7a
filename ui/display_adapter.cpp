#include "ui/display_adapter.h"

#include "ui/toolkit.h"

namespace vornis::DisplayAdapter {
namespace {
bool forcedMonochrome = false;
}

bool IsColourDisplay() {
  return !forcedMonochrome && Toolkit::TheConsole().CanShowColour();
}
void SetMonochromeMode(bool on) {
  forcedMonochrome = on;
}

}  // namespace vornis::DisplayAdapter
