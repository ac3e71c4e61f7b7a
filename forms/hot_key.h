#pragma once
// Hot keys of form labels. A label marks its hot letter between tildes ("~O~K", "Nat~u~ral");
// the label is shown without them and the letter is highlighted.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/key_code.h"

namespace vornis {

// How a field that takes its hot key from its label turns the letter into a key: the plain
// letter (in either case) or Alt plus the letter.
enum class HotKeyStyle { Plain, Alt };

// A field's hot key code that means "the label's letter, in the form's style".
constexpr KeyCode HotKeyFromLabel = -1;

struct HotKeyLabel {
  std::u32string Text;  // glyphs, without the tildes
  int HotIndex = -1;    // position of the hot letter in Text, -1 when there is none
  char Letter = 0;      // the hot letter raised to upper case, 0 when there is none
};

// Parses a code page 437 label. The first "~x~" (one character between two tildes) marks the
// hot letter; every tilde is left out of the shown text.
HotKeyLabel ParseHotKeyLabel(std::string_view cp437Label);

// The key a label's letter stands for in a style; KeyNone when there is no letter.
KeyCode HotKeyOf(char letter, HotKeyStyle style);

// The code a field answers to: its own code, or, for HotKeyFromLabel, its label's letter in the
// form's style.
KeyCode EffectiveHotKey(KeyCode fieldCode, const HotKeyLabel& label, HotKeyStyle style);

// True when a pressed key is the hot key code. A lower-case letter is raised to upper case on
// both sides before they are compared; KeyNone never matches.
bool HotKeyMatches(KeyCode code, KeyCode pressed);

// Writes the label at (x, y) of the writing area in attr, its hot letter in hotAttr, padded with
// blanks in attr to width cells (no padding when width is smaller than the text).
void WriteHotKeyLabel(int x, int y, const HotKeyLabel& label, std::uint8_t attr,
                      std::uint8_t hotAttr, int width = 0);

}  // namespace vornis
