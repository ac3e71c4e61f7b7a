#pragma once
// The toolkit's key numbers: an ordinary key is its character code, an extended key is 256
// plus its BIOS scan code.

namespace vornis {

using KeyCode = int;

constexpr KeyCode KeyNone = 0;
constexpr KeyCode KeyCtrlC = 3;
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyCtrlN = 14;
constexpr KeyCode KeyCtrlP = 16;
constexpr KeyCode KeyCtrlR = 18;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeySpace = 32;

constexpr KeyCode Extended(int scan) {
  return 256 + scan;
}

constexpr KeyCode KeyShiftTab = Extended(0x0F);  // 271
constexpr KeyCode KeyF1 = Extended(0x3B);        // 315
constexpr KeyCode KeyF2 = Extended(0x3C);        // 316
constexpr KeyCode KeyF5 = Extended(0x3F);        // 319
constexpr KeyCode KeyF10 = Extended(0x44);       // 324
constexpr KeyCode KeyHome = Extended(0x47);      // 327
constexpr KeyCode KeyUp = Extended(0x48);        // 328
constexpr KeyCode KeyPgUp = Extended(0x49);      // 329
constexpr KeyCode KeyLeft = Extended(0x4B);      // 331
constexpr KeyCode KeyRight = Extended(0x4D);     // 333
constexpr KeyCode KeyEnd = Extended(0x4F);       // 335
constexpr KeyCode KeyDown = Extended(0x50);      // 336
constexpr KeyCode KeyPgDn = Extended(0x51);      // 337
constexpr KeyCode KeyIns = Extended(0x52);       // 338
constexpr KeyCode KeyDel = Extended(0x53);       // 339
constexpr KeyCode KeyCtrlF5 = Extended(0x62);    // 354
constexpr KeyCode KeyAltF5 = Extended(0x6C);     // 364
constexpr KeyCode KeyCtrlPgDn = Extended(0x76);  // 374
constexpr KeyCode KeyCtrlPgUp = Extended(0x84);  // 388

constexpr KeyCode KeyFunction(int n) {
  return KeyF1 + (n - 1);
}  // F1..F10

// Alt + letter: 256 + the letter's scan code. Returns KeyNone for anything but a letter.
constexpr KeyCode KeyAlt(char letter) {
  // Scan codes of A..Z on the PC keyboard.
  constexpr int scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return KeyNone;
  return Extended(scans[letter - 'A']);
}

// Input that is no key of the PC keyboard, numbered above every scan code: a bracketed paste
// (its text is the console's LastPaste) and a mouse report (the console's LastMouse).
constexpr KeyCode KeyPaste = 0x1000;
constexpr KeyCode KeyMouse = 0x1001;
// The terminal changed its size (Console::Size); only the main screen's wait takes it.
constexpr KeyCode KeyResize = 0x1002;

// A character beyond ASCII typed as text: TextKeyBase plus its code point. ASCII characters
// stay their own codes.
constexpr KeyCode TextKeyBase = 0x1000000;
constexpr KeyCode KeyText(char32_t codePoint) {
  return TextKeyBase + static_cast<KeyCode>(codePoint);
}
constexpr bool IsTextKey(KeyCode key) {
  return key >= TextKeyBase + 0x80 && key <= TextKeyBase + 0x10FFFF;
}
constexpr char32_t TextOf(KeyCode key) {
  return static_cast<char32_t>(key - TextKeyBase);
}

}  // namespace vornis
