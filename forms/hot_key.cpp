/*
 * Turns tilde-marked labels into glyphs plus a hot letter and compares that letter with pressed
 * keys. ParseHotKeyLabel builds the HotKeyLabel that the drawing and matching code reads. To test
 * a key, a field first resolves its code with EffectiveHotKey and then passes the result to
 * HotKeyMatches.
 */
#include "forms/hot_key.h"

#include "ui/cp437.h"
#include "ui/screen_writer.h"

namespace vornis {
namespace {

KeyCode Raise(KeyCode k) {
  return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k;
}

}  // namespace

HotKeyLabel ParseHotKeyLabel(std::string_view cp437Label) {
  HotKeyLabel out;
  std::string shown;
  for (std::size_t i = 0; i < cp437Label.size(); ++i) {
    const char c = cp437Label[i];
    if (c != '~') {
      shown.push_back(c);
      continue;
    }
    // For "Nat~u~ral" the tilde at i = 3 finds 'u' and then a tilde, so HotIndex becomes 3 and
    // Letter 'U'. Only the tilde is skipped here; the next pass still appends the 'u'.
    const bool pair =
        i + 2 < cp437Label.size() && cp437Label[i + 1] != '~' && cp437Label[i + 2] == '~';
    if (out.HotIndex < 0 && pair) {
      out.HotIndex = static_cast<int>(shown.size());
      out.Letter = static_cast<char>(Raise(static_cast<unsigned char>(cp437Label[i + 1])));
    }
  }
  out.Text = Cp437(shown);
  return out;
}

KeyCode HotKeyOf(char letter, HotKeyStyle style) {
  if (letter == 0) return KeyNone;
  if (style == HotKeyStyle::Alt) return KeyAlt(letter);
  return Raise(static_cast<unsigned char>(letter));
}

KeyCode EffectiveHotKey(KeyCode fieldCode, const HotKeyLabel& label, HotKeyStyle style) {
  return fieldCode == HotKeyFromLabel ? HotKeyOf(label.Letter, style) : fieldCode;
}

bool HotKeyMatches(KeyCode code, KeyCode pressed) {
  if (code == KeyNone || pressed == KeyNone) return false;
  return Raise(code) == Raise(pressed);
}

void WriteHotKeyLabel(int x, int y, const HotKeyLabel& label, std::uint8_t attr,
                      std::uint8_t hotAttr, int width) {
  std::u32string text = label.Text;
  // Only widens: resizing to a smaller width would cut the label.
  if (width > static_cast<int>(text.size())) text.resize(static_cast<std::size_t>(width), U' ');
  ScreenWriter::WriteTextAt(x, y, attr, text);
  if (label.HotIndex >= 0 && label.HotIndex < static_cast<int>(label.Text.size())) {
    const auto i = static_cast<std::size_t>(label.HotIndex);
    ScreenWriter::WriteTextAt(x + label.HotIndex, y, hotAttr,
                              std::u32string_view(text).substr(i, 1));
  }
}

}  // namespace vornis
