/*
 * Supplies the data behind KeyDecoder's table in two forms: terminfo capability names paired with
 * key codes, which still need a lookup to become bytes, and literal byte sequences ready for use.
 * The decoder keeps the first entry it meets for given bytes, so whoever joins the two sources
 * decides by their order which one wins.
 */
#include "terminal/key_sequences.h"

namespace vornis {

const std::vector<KeyCapability>& KeyCapabilities() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<KeyCapability> caps = {
      {"kcuu1", KeyUp},
      {"kcud1", KeyDown},
      {"kcub1", KeyLeft},
      {"kcuf1", KeyRight},
      {"khome", KeyHome},
      {"kend", KeyEnd},
      {"kpp", KeyPgUp},
      {"knp", KeyPgDn},
      {"kich1", KeyIns},
      {"kdch1", KeyDel},
      {"kf1", KeyFunction(1)},
      {"kf2", KeyFunction(2)},
      {"kf3", KeyFunction(3)},
      {"kf4", KeyFunction(4)},
      {"kf5", KeyFunction(5)},
      {"kf6", KeyFunction(6)},
      {"kf7", KeyFunction(7)},
      {"kf8", KeyFunction(8)},
      {"kf9", KeyFunction(9)},
      {"kf10", KeyFunction(10)},
      {"kcbt", KeyShiftTab},
      {"kPRV5", KeyCtrlPgUp},
      {"kNXT5", KeyCtrlPgDn},
      // Function keys 25..36 are Ctrl+F1..F12 and 49..60 Alt+F1..F12 in the xterm family.
      {"kf29", KeyCtrlF5},
      {"kf53", KeyAltF5},
  };
  return caps;
}

std::vector<KeySequence> FixedKeySequences() {
  std::vector<KeySequence> seqs;
  // Adds the CSI and the SS3 form of one key, as cursor keys change between them with the
  // cursor-key mode: 'A' gives ESC [ A and ESC O A.
  auto both = [&](char final, KeyCode code) {
    seqs.push_back({std::string("\x1b[") + final, code});
    seqs.push_back({std::string("\x1bO") + final, code});
  };
  both('A', KeyUp);
  both('B', KeyDown);
  both('D', KeyLeft);
  both('C', KeyRight);
  both('H', KeyHome);
  both('F', KeyEnd);
  // Not all of these end in a tilde. The ESC [ [ forms must be listed: by the CSI grammar the
  // second [ would be the final byte, and the letter after it would be read as typed text. In the
  // xterm forms the number after the semicolon is the modifier, 5 for Ctrl and 3 for Alt.
  const KeySequence tilde[] = {
      {"\x1b[1~", KeyHome},
      {"\x1b[7~", KeyHome},
      {"\x1b[4~", KeyEnd},
      {"\x1b[8~", KeyEnd},
      {"\x1b[2~", KeyIns},
      {"\x1b[3~", KeyDel},
      {"\x1b[5~", KeyPgUp},
      {"\x1b[6~", KeyPgDn},
      {"\x1b[Z", KeyShiftTab},
      {"\x1bOP", KeyFunction(1)},
      {"\x1bOQ", KeyFunction(2)},
      {"\x1bOR", KeyFunction(3)},
      {"\x1bOS", KeyFunction(4)},
      {"\x1b[11~", KeyFunction(1)},
      {"\x1b[12~", KeyFunction(2)},
      {"\x1b[13~", KeyFunction(3)},
      {"\x1b[14~", KeyFunction(4)},
      {"\x1b[15~", KeyFunction(5)},
      {"\x1b[17~", KeyFunction(6)},
      {"\x1b[18~", KeyFunction(7)},
      {"\x1b[19~", KeyFunction(8)},
      {"\x1b[20~", KeyFunction(9)},
      {"\x1b[21~", KeyFunction(10)},
      // The Linux console's F1..F5.
      {"\x1b[[A", KeyFunction(1)},
      {"\x1b[[B", KeyFunction(2)},
      {"\x1b[[C", KeyFunction(3)},
      {"\x1b[[D", KeyFunction(4)},
      {"\x1b[[E", KeyFunction(5)},
      // Modified keys in the xterm form, and rxvt's Ctrl forms.
      {"\x1b[5;5~", KeyCtrlPgUp},
      {"\x1b[6;5~", KeyCtrlPgDn},
      {"\x1b[5^", KeyCtrlPgUp},
      {"\x1b[6^", KeyCtrlPgDn},
      {"\x1b[15;5~", KeyCtrlF5},
      {"\x1b[15;3~", KeyAltF5},
      {"\x1b[15^", KeyCtrlF5},
  };
  // No bytes occur twice in the joined list, so its order does not affect decoding.
  seqs.insert(seqs.end(), std::begin(tilde), std::end(tilde));
  return seqs;
}

}  // namespace vornis
