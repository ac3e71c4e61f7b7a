#include "ui/display_adapter.h"

#include "ui/installed.h"

namespace vornis::DisplayAdapter {
namespace {

DisplayState& State() {
  return Installed<DisplayState>::Get();
}

}  // namespace

Console& TheConsole() {
  return State().TheConsole;
}
Screen& TheScreen() {
  return State().TheScreen;
}
void Present() {
  DisplayState& d = State();
  d.TheConsole.Present(d.TheScreen);
}

bool IsColourDisplay() {
  const DisplayState& d = State();
  return !d.ForcedMonochrome && d.TheConsole.CanShowColour();
}
void SetMonochromeMode(bool on) {
  State().ForcedMonochrome = on;
}

}  // namespace vornis::DisplayAdapter
