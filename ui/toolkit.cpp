#include "ui/toolkit.h"

#include <cstdio>
#include <cstdlib>

#include "ui/display_adapter.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"

namespace vornis::Toolkit {
namespace {
Console* console = nullptr;
Screen screen;
}  // namespace

void SetConsole(Console* c) {
  console = c;
}

Console& TheConsole() {
  if (!console) {
    std::fputs("vornis: no console set\n", stderr);
    std::abort();
  }
  return *console;
}

Screen& TheScreen() {
  return screen;
}

void Present() {
  TheConsole().Present(screen);
}

void Reset() {
  screen = Screen();
  ScreenWriter::ResetWritingAreas();
  KeyboardInput::InstallIdleRoutine(nullptr);
  DisplayAdapter::SetMonochromeMode(false);
  if (console) RestoreLookDefaults();
}

}  // namespace vornis::Toolkit
