/*
 * Shows the copy's progress in shaded characters: Begin draws the whole light bar, then Mark
 * darkens single cells over it.
 */
#include "convert_command/progress_bar.h"

#include <string>

#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

constexpr int BarRow = 12;
constexpr int FrameColumn = 20;
// FrameColumn plus the 12 characters of "Processing: ", 20 + 12 = 32: a longer label or another
// column must move this too.
constexpr int FirstCellColumn = 32;
constexpr char LightShade = '\xB0';
constexpr char DarkShade = '\xB2';

}  // namespace

void ProgressBar::Begin() {
  ScreenWriter::WriteCharsAt(FrameColumn, BarRow,
                             "Processing: " + std::string(LastProgressCell + 1, LightShade));
}

void ProgressBar::Mark(int cell) {
  ScreenWriter::WriteCharsAt(FirstCellColumn + cell, BarRow, std::string(1, DarkShade));
  Toolkit::Present();
}

bool ProgressBar::BetweenChunks() {
  // The converter removes its temporary file; any old target was never touched.
  return !KeyboardInput::TakeWaitingCtrlC();
}

}  // namespace vornis
