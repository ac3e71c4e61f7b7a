#pragma once
// The display test: colour or monochrome.

namespace vornis::DisplayAdapter {

// False when the console cannot show colour, or after SetMonochromeMode(true).
bool IsColourDisplay();
void SetMonochromeMode(bool on);

}  // namespace vornis::DisplayAdapter
