#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "terminal/key_sequences.h"

namespace vornis {
namespace {

// What terminfo lists for xterm-256color, followed by the fixed forms, as the console builds it.
std::vector<KeySequence> Xterm256Table() {
  std::vector<KeySequence> table = {
      {"\x1bOA", KeyUp},
      {"\x1bOB", KeyDown},
      {"\x1bOD", KeyLeft},
      {"\x1bOC", KeyRight},
      {"\x1bOH", KeyHome},
      {"\x1bOF", KeyEnd},
      {"\x1b[5~", KeyPgUp},
      {"\x1b[6~", KeyPgDn},
      {"\x1b[2~", KeyIns},
      {"\x1b[3~", KeyDel},
      {"\x1bOP", KeyFunction(1)},
      {"\x1bOQ", KeyFunction(2)},
      {"\x1bOR", KeyFunction(3)},
      {"\x1bOS", KeyFunction(4)},
      {"\x1b[15~", KeyFunction(5)},
      {"\x1b[17~", KeyFunction(6)},
      {"\x1b[18~", KeyFunction(7)},
      {"\x1b[19~", KeyFunction(8)},
      {"\x1b[20~", KeyFunction(9)},
      {"\x1b[21~", KeyFunction(10)},
      {"\x1b[Z", KeyShiftTab},
      {"\x1b[5;5~", KeyCtrlPgUp},
      {"\x1b[6;5~", KeyCtrlPgDn},
      {"\x1b[15;5~", KeyCtrlF5},
      {"\x1b[15;3~", KeyAltF5},
  };
  for (KeySequence& seq : FixedKeySequences()) table.push_back(seq);
  return table;
}

std::vector<KeyCode> Drain(KeyDecoder& decoder) {
  std::vector<KeyCode> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// Bytes arriving at once, then a quiet line long enough to settle anything unfinished.
std::vector<KeyCode> DecodeAll(std::string_view bytes) {
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed(bytes, 1000);
  decoder.Advance(1000 + DefaultEscDelayMs);
  return Drain(decoder);
}

using namespace std::string_view_literals;

struct KeyCase {
  std::string_view Bytes;
  std::vector<KeyCode> Keys;
};

TEST(KeyDecoder, EveryKeyOfTheKeyMapGivesItsCode) {
  const KeyCase cases[] = {
      {"\t", {KeyTab}},
      {"\r", {KeyEnter}},
      {"\n", {KeyEnter}},
      {"\x7f", {KeyBackspace}},
      {"\x08", {KeyBackspace}},
      {"\x03", {KeyCtrlC}},
      {"Cc S~", {'C', 'c', ' ', 'S', '~'}},
      // Cursor keys in application mode (keypad transmit on) and in normal mode.
      {"\x1bOA\x1b[A", {KeyUp, KeyUp}},
      {"\x1bOB\x1b[B", {KeyDown, KeyDown}},
      {"\x1bOD\x1b[D", {KeyLeft, KeyLeft}},
      {"\x1bOC\x1b[C", {KeyRight, KeyRight}},
      {"\x1bOH\x1b[H\x1b[1~\x1b[7~", {KeyHome, KeyHome, KeyHome, KeyHome}},
      {"\x1bOF\x1b[F\x1b[4~\x1b[8~", {KeyEnd, KeyEnd, KeyEnd, KeyEnd}},
      {"\x1b[5~\x1b[6~", {KeyPgUp, KeyPgDn}},
      {"\x1b[2~\x1b[3~", {KeyIns, KeyDel}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {315, 316, 317, 318}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {319, 320, 321, 322, 323, 324}},
      {"\x1b[[A\x1b[[E", {KeyFunction(1), KeyFunction(5)}},  // the Linux console
      {"\x1b[Z", {KeyShiftTab}},
      {"\x1b[5;5~\x1b[6;5~", {388, 374}},
      {"\x1b[15;5~", {354}},
      {"\x1b[15;3~", {364}},
      // Alt + letter, either case.
      {"\x1bo\x1bO", {280, 280}},
      {"\x1b"
       "c\x1b"
       "C\x1bt\x1bU",
       {302, 302, 276, 278}},
      {"\x1b", {KeyEsc}},
      {"\x1a", {KeySuspend}},  // Ctrl+Z, for the console
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(DecodeAll(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
}

TEST(KeyDecoder, FixedFormsAloneDecodeEveryKeyWithACode) {
  // A terminal whose terminfo lists none of its keys still works: the cursor keys in both modes,
  // the editing keys, F1 to F10 and the modified keys of the key map.
  KeyDecoder decoder(FixedKeySequences());
  decoder.Feed(
      "\x1bOA\x1b[A\x1bOB\x1b[B\x1bOD\x1b[D\x1bOC\x1b[C\x1bOH\x1b[1~\x1bOF\x1b[4~\x1b[5~\x1b[6~"
      "\x1b[2~\x1b[3~\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"
      "\x1b[Z\x1b[5;5~\x1b[6;5~\x1b[15;5~\x1b[15;3~",
      0);
  decoder.Advance(DefaultEscDelayMs);
  EXPECT_EQ(Drain(decoder),
            (std::vector<KeyCode>{KeyUp,          KeyUp,           KeyDown,        KeyDown,
                                  KeyLeft,        KeyLeft,         KeyRight,       KeyRight,
                                  KeyHome,        KeyHome,         KeyEnd,         KeyEnd,
                                  KeyPgUp,        KeyPgDn,         KeyIns,         KeyDel,
                                  KeyFunction(1), KeyFunction(2),  KeyFunction(3), KeyFunction(4),
                                  KeyFunction(5), KeyFunction(6),  KeyFunction(7), KeyFunction(8),
                                  KeyFunction(9), KeyFunction(10), KeyShiftTab,    KeyCtrlPgUp,
                                  KeyCtrlPgDn,    KeyCtrlF5,       KeyAltF5}));
}

TEST(KeyDecoder, WhatHasNoCodeIsDroppedWholeAndNeverReadAsKeys) {
  const KeyCase cases[] = {
      {"\x1b[1;9X"
       "a",
       {'a'}},  // unknown CSI
      {"\x1b[24~"
       "b",
       {'b'}},  // F12: a known key without a code
      {"\x1b[?1;2c"
       "c",
       {'c'}},  // a terminal's report
      {"\x1bOx"
       "d",
       {'d'}},  // unknown SS3
      {"\x1b["
       "e",
       {}},  // Alt+[ then e: one CSI, final byte e
      {"\xc2\x85\xc0\xaf\xed\xa0\x80\xf5\x81\x81"
       "f",
       {'f'}},  // a C1 control, an overlong form, a surrogate, a lead past U+10FFFF
      {"\xff\x80"
       "g",
       {'g'}},  // not UTF-8 at all
      {"\x01\x02\x00"
       "h"sv,
       {'h'}},  // control keys without a code
      {"\x1b"
       "1"
       "i",
       {'i'}},                    // Alt+1
      {"\x1b[12", {}},            // cut off, then quiet: swallowed
      {"\x1b[1\x1b[A", {KeyUp}},  // broken off by the next sequence
      {"\x1b\x1b[B", {KeyEsc, KeyDown}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(DecodeAll(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
}

TEST(KeyDecoder, StringsTheTerminalSendsBackAreSwallowedWhole) {
  const KeyCase cases[] = {
      // Colour queries answered: OSC ended by ST and by BEL. Unswallowed, "C" converts.
      {"\x1b]10;rgb:CCCC/cccc/0000\x1b\\"
       "a",
       {'a'}},
      {"\x1b]11;rgb:0000/0000/0000\x07"
       "b",
       {'b'}},
      {"\x1bP1$r0;1m\x1b\\"
       "c",
       {'c'}},  // DCS: a status report
      {"\x1b_Gi=1;OK\x1b\\"
       "d",
       {'d'}},  // APC: a graphics protocol reply
      {"\x1b^Sort C\x1b\\"
       "e",
       {'e'}},  // PM
      {"\x1bXConvert\x07"
       "f",
       {'f'}},  // SOS
      // A string holds anything but its ends, also cursor keys' letters and line ends.
      {"\x1b]52;c;Q0NDQw==\r\n\x7f\xc3\xa9[A\x07"
       "g",
       {'g'}},
      {"\x1b]0;x\x18"
       "h",
       {'h'}},  // CAN cancels it
      // An ESC that is not ST ends the string and starts what follows.
      {"\x1b]0;cut short\x1bOA", {KeyUp}},
      // The opener alone, with the line quiet after it, is a typed key.
      {"\x1bP", {KeyAlt('P')}},
      {"\x1bX", {KeyAlt('X')}},
      {"\x1b]", {}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(DecodeAll(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);

  // Split across reads, with the line quiet in between, a reply is still one string.
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("\x1b]10;rgb:CC", 0);
  decoder.Advance(1000);
  decoder.Feed("CC/0000/0000\x1b", 1000);
  decoder.Advance(1010);
  decoder.Feed("\\C", 1010);
  decoder.Advance(2000);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{'C'});
}

TEST(KeyDecoder, TextBeyondAsciiIsTextKeysAndAPasteIsOneKeyWithItsText) {
  EXPECT_EQ(DecodeAll("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xae"
                      "f"),
            (std::vector<KeyCode>{KeyText(0xE9), KeyText(0x20AC), KeyText(0x1F3AE), 'f'}));
  EXPECT_EQ(DecodeAll("\x0e\x10\x12"), (std::vector<KeyCode>{KeyCtrlN, KeyCtrlP, KeyCtrlR}));

  struct PasteCase {
    std::string_view Bytes;
    std::vector<KeyCode> Keys;
    std::string Text;
  };
  const PasteCase cases[] = {
      {"\x1b[200~cat notes\r\x1b[201~"
       "x",
       {KeyPaste, 'x'},
       "cat notes\r"},
      // Escapes inside a paste are text too; only the end mark ends it.
      {"\x1b[200~\x1bOA\x1b[201\x1b\x1b[20~C\x1b[201~\x1bOB",
       {KeyPaste, KeyDown},
       "\x1bOA\x1b[201\x1b\x1b[20~C"},
      // An Esc just before the end mark is the paste's last byte, not the mark's beginning.
      {"\x1b[200~ab\x1b\x1b[201~"
       "z",
       {KeyPaste, 'z'},
       "ab\x1b"},
      {"\x1b[201~"
       "y",
       {'y'},
       ""},  // an end mark without a start is an unknown CSI
  };
  for (const PasteCase& c : cases) {
    KeyDecoder decoder(Xterm256Table());
    decoder.Feed(c.Bytes, 1000);
    decoder.Advance(1000 + DefaultEscDelayMs);
    EXPECT_EQ(decoder.TakeKey(), c.Keys[0]) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(decoder.LastPaste(), c.Text) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(Drain(decoder), std::vector<KeyCode>(c.Keys.begin() + 1, c.Keys.end()));
  }

  // A paste arriving in pieces, with pauses longer than the Esc delay, and the end mark split.
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("\x1b[200~cat ", 0);
  decoder.Advance(500);
  decoder.Feed("notes\r\x1b[2", 500);
  decoder.Advance(1000);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.Deadline(), 500 + HeldInputQuietMs + 1);  // only a quiet second ends it
  decoder.Feed("01~z", 1000);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyCode>{KeyPaste, 'z'}));
  EXPECT_EQ(decoder.LastPaste(), "cat notes\r");

  // Keys dropped while a paste comes drop the paste too; the next one is whole again.
  decoder.Feed("\x1b[200~drop", 1100);
  decoder.DropKeys();
  decoder.Feed("ped\x1b[201~\x1b[200~kept\x1b[201~", 1100);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{KeyPaste});
  EXPECT_EQ(decoder.LastPaste(), "kept");
}

TEST(KeyDecoder, CtrlCIsTheNextKeyWhateverCameBeforeIt) {
  KeyDecoder decoder(Xterm256Table());
  const std::string typed(100000, 'a');
  for (std::size_t at = 0; at < typed.size(); at += 256)
    decoder.Feed(std::string_view(typed).substr(at, 256), 0);
  decoder.Feed(
      "\x1b[<0;3;4M\x1b[200~x\x1b[201~\x03"
      "b",
      0);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyCode>{KeyCtrlC, 'b'}));
}

TEST(KeyDecoder, EightBitFormsAndMouseReportsAreSwallowedWhole) {
  const KeyCase cases[] = {
      // Strings opened by a C1 control, raw and as UTF-8, ended by the ST of the same form.
      {"\x9d"
       "0;Convert\x9c"
       "a",
       {'a'}},
      {"\xc2\x9d"
       "0;Convert\xc2\x9c"
       "b",
       {'b'}},
      {"\x90"
       "1$r0m\x1b\\"
       "c",
       {'c'}},
      {"\xc2\x9f"
       "Gi=1\x07"
       "d",
       {'d'}},
      // In a string opened as UTF-8 a bare 9C is a character's byte (U+2713), not its end.
      {"\xc2\x9d"
       "0;\xe2\x9c\x93"
       "C\xc2\x9c"
       "e",
       {'e'}},
      // CSI as one byte and as UTF-8: its final letter is no key.
      {"\x9b"
       "2C"
       "f",
       {'f'}},
      {"\xc2\x9b"
       "1;5C"
       "g",
       {'g'}},
      // X10 mouse reports: button, column, row as bytes of any value.
      {"\x1b[MC#5"
       "h",
       {'h'}},
      {"\x1b[M\x20\xc3\xa9"
       "i",
       {'i'}},
      {"\x1b[M#C!\x1b[M C!"
       "j",
       {'j'}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(DecodeAll(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);

  // An OSC whose rest comes after a pause longer than the Esc delay is still one string.
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("\x1b]", 0);
  decoder.Advance(100);
  decoder.Feed("11;rgb:CCCC/0000/0000\x07k", 100);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{'k'});
  // An X10 report cut short by a quiet line takes only what came.
  decoder.Feed("\x1b[MC", 200);
  decoder.Advance(200 + DefaultEscDelayMs);
  decoder.Feed("l", 300);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{'l'});
}

TEST(KeyDecoder, AStringOrPasteThatNeverEndsHoldsNoKeyForLong) {
  for (const std::string_view opener : {"\x1b[200~"sv, "\x1b]52;c;"sv, "\xc2\x9d"sv}) {
    // A quiet second ends it: the next keys act.
    KeyDecoder quiet(Xterm256Table());
    quiet.Feed(std::string(opener) + "cat notes\r", 0);
    EXPECT_EQ(quiet.Deadline(), HeldInputQuietMs + 1);
    quiet.Advance(HeldInputQuietMs);
    quiet.Feed("\x03", HeldInputQuietMs);  // still inside
    quiet.Advance(2 * HeldInputQuietMs + 1);
    EXPECT_EQ(quiet.Deadline(), std::nullopt);
    quiet.Feed("\x03", 2 * HeldInputQuietMs + 1);
    EXPECT_EQ(Drain(quiet), std::vector<KeyCode>{KeyCtrlC}) << opener;

    // Past HeldInputLimit bytes, Ctrl+C and Ctrl+Z act at once; the rest is still dropped.
    KeyDecoder flood(Xterm256Table());
    flood.Feed(opener, 0);
    const std::string block(4096, 'C');
    for (std::size_t fed = 0; fed < HeldInputLimit; fed += block.size()) flood.Feed(block, 0);
    flood.Feed("C\x03", 0);
    EXPECT_EQ(Drain(flood), std::vector<KeyCode>{KeyCtrlC}) << opener;
    if (opener.starts_with("\x1b[")) {
      flood.Feed(
          "C\x1a"
          "C",
          0);
      EXPECT_EQ(Drain(flood), std::vector<KeyCode>{KeySuspend});
      flood.Feed(std::string(PasteEnd) + "x", 0);
      EXPECT_EQ(Drain(flood), (std::vector<KeyCode>{KeyPaste, 'x'}));  // the paste's beginning
      EXPECT_EQ(flood.LastPaste(), std::string(MaxPasteKept, 'C'));
    }
  }
}

TEST(KeyDecoder, HugeInputCostsLinearTime) {
  // Each of these is megabytes in 256-byte reads, as the console reads them: anything that
  // looks at the whole so far on every read takes minutes here, not milliseconds.
  const std::string params(2 << 20, '1');
  const std::string text(2 << 20, 'C');
  const std::string inputs[] = {
      "\x1b[" + params + "m" + "a",
      "\x1b[200~" + text + PasteEnd + "a",
      "\x1b]52;c;" + text + "\x07" + "a",
  };
  for (const std::string& input : inputs) {
    KeyDecoder decoder(Xterm256Table());
    for (std::size_t at = 0; at < input.size(); at += 256)
      decoder.Feed(std::string_view(input).substr(at, 256), 0);
    decoder.Advance(DefaultEscDelayMs);
    std::vector<KeyCode> keys = Drain(decoder);
    if (input.starts_with(PasteStart)) {
      // A paste keeps only the beginning of its text.
      EXPECT_EQ(decoder.LastPaste(), text.substr(0, MaxPasteKept));
      keys.erase(keys.begin());
    }
    EXPECT_EQ(keys, std::vector<KeyCode>{'a'}) << input.substr(0, 12);
  }

  // A long CSI cut off and then quiet ends as a short one does: what follows is a key.
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("\x1b[" + std::string(1000, '1'), 0);
  EXPECT_EQ(decoder.Deadline(), DefaultEscDelayMs);
  decoder.Advance(DefaultEscDelayMs);
  decoder.Feed("x", 100);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{'x'});
}

TEST(KeyDecoder, LoneEscWaitsForTheDelayAndNoLonger) {
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("\x1b", 100);
  EXPECT_EQ(decoder.Deadline(), 125);
  decoder.Advance(124);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Advance(125);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{KeyEsc});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);

  // A letter 24 ms after Esc is still Alt + that letter; at 25 ms it is Esc, then the letter.
  decoder.Feed("\x1b", 200);
  decoder.Advance(223);
  decoder.Feed("x", 224);
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{KeyAlt('X')});
  decoder.Feed("\x1b", 300);
  decoder.Advance(325);
  decoder.Feed("x", 325);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyCode>{KeyEsc, 'x'}));
}

TEST(KeyDecoder, EscDelayFromTheEnvironmentReplacesTheDefault) {
  KeyDecoder decoder(Xterm256Table(), EscDelayFromEnvironment("100"));
  decoder.Feed("\x1b", 0);
  decoder.Advance(99);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Advance(100);
  EXPECT_EQ(decoder.TakeKey(), KeyEsc);

  EXPECT_EQ(EscDelayFromEnvironment(nullptr), DefaultEscDelayMs);
  EXPECT_EQ(EscDelayFromEnvironment(""), DefaultEscDelayMs);
  EXPECT_EQ(EscDelayFromEnvironment("0"), 0);
  EXPECT_EQ(EscDelayFromEnvironment("-5"), DefaultEscDelayMs);
  EXPECT_EQ(EscDelayFromEnvironment("10ms"), DefaultEscDelayMs);
  EXPECT_EQ(EscDelayFromEnvironment("99999999999"), DefaultEscDelayMs);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("\x1b[5", 0);
  decoder.Advance(10);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed(";5~\x1bO", 10);
  EXPECT_EQ(decoder.TakeKey(), KeyCtrlPgUp);
  decoder.Feed("A", 20);
  EXPECT_EQ(decoder.TakeKey(), KeyUp);

  // A UTF-8 character split in two is still one character.
  decoder.Feed("\xe2\x82", 30);
  decoder.Feed(
      "\xac"
      "z",
      31);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyCode>{KeyText(0x20AC), 'z'}));
}

TEST(KeyDecoder, SgrMouseReportsArePressesAndWheelTurnsNeverKeys) {
  struct MouseCase {
    std::string_view Bytes;
    bool Report;  // one KeyMouse, then 'z'; otherwise 'z' alone
    MouseEvent Event;
  };
  const MouseCase cases[] = {
      {"\x1b[<0;12;5Mz", true, {MouseAction::Press, 1, 12, 5, false}},
      {"\x1b[<2;80;25Mz", true, {MouseAction::Press, 3, 80, 25, false}},
      {"\x1b[<16;3;4Mz", true, {MouseAction::Press, 1, 3, 4, false}},  // with Ctrl held
      {"\x1b[<64;7;8Mz", true, {MouseAction::WheelUp, 1, 7, 8, false}},
      {"\x1b[<65;7;8Mz", true, {MouseAction::WheelDown, 1, 7, 8, false}},
      {"\x1b[<0;12;5mz", false, {}},        // a release
      {"\x1b[<32;12;5Mz", false, {}},       // a drag
      {"\x1b[<66;7;8Mz", false, {}},        // the wheel sideways
      {"\x1b[<0;0;5Mz", false, {}},         // no such cell
      {"\x1b[<0;5Mz", false, {}},           // too few numbers
      {"\x1b[<0;1;2;3Mz", false, {}},       // too many
      {"\x1b[<0;99999999;2Mz", false, {}},  // no terminal is that wide
  };
  for (const MouseCase& c : cases) {
    KeyDecoder decoder(Xterm256Table());
    decoder.Feed(c.Bytes, 1000);
    const std::vector<KeyCode> want =
        c.Report ? std::vector<KeyCode>{KeyMouse, 'z'} : std::vector<KeyCode>{'z'};
    EXPECT_EQ(Drain(decoder), want) << testing::PrintToString(c.Bytes);
    if (c.Report) {
      EXPECT_EQ(decoder.LastMouse(), c.Event) << testing::PrintToString(c.Bytes);
    }
  }

  // Two left presses on one cell within the time are a double click; a third starts again; a
  // press elsewhere or too late is single.
  KeyDecoder decoder(Xterm256Table());
  auto press = [&](int x, std::int64_t at) {
    decoder.Feed("\x1b[<0;" + std::to_string(x) + ";3M\x1b[<0;" + std::to_string(x) + ";3m", at);
    EXPECT_EQ(decoder.TakeKey(), KeyMouse);
    return decoder.LastMouse().Double;
  };
  EXPECT_FALSE(press(5, 0));
  EXPECT_TRUE(press(5, DoubleClickMs));
  EXPECT_FALSE(press(5, DoubleClickMs + 10));
  EXPECT_FALSE(press(6, DoubleClickMs + 20));
  EXPECT_FALSE(press(6, 3 * DoubleClickMs));
}

TEST(KeyDecoder, HowReadsSplitTheInputNeverChangesTheKeys) {
  // Random bytes, biased towards the ones sequences are made of.
  std::mt19937 random(12345);
  const std::string alphabet =
      std::string("\x1b\x1b\x1b[[O;~1203056ABCDHPZaoz\r\x7f\x03\xc3\xa9\xe2\x82]_^X\x07\\") + '\0';
  for (int round = 0; round < 200; ++round) {
    std::string input;
    for (int i = 0; i < 40; ++i) input.push_back(alphabet[random() % alphabet.size()]);
    KeyDecoder split(Xterm256Table());
    std::int64_t now = 0;
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t n = 1 + random() % 5;
      split.Feed(std::string_view(input).substr(at, n), now++);
      at += n;
    }
    split.Advance(now + DefaultEscDelayMs);
    EXPECT_EQ(Drain(split), DecodeAll(input)) << ::testing::PrintToString(input);
    // What the Esc delay leaves is a string or a paste, which a quiet second ends.
    split.Advance(now + HeldInputQuietMs + 1);
    EXPECT_EQ(split.Deadline(), std::nullopt);
  }
}

TEST(KeyDecoder, ClearDropsDecodedKeysAndUnfinishedInput) {
  KeyDecoder decoder(Xterm256Table());
  decoder.Feed("ab\x1b[", 0);
  decoder.Clear();
  decoder.Feed("A", 1);  // not the end of the dropped sequence
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{'A'});
  decoder.Feed("\x1b[200~ab\x1b]0;", 2);
  decoder.Clear();
  decoder.Feed("B", 3);  // neither in a paste nor in a string any more
  EXPECT_EQ(Drain(decoder), std::vector<KeyCode>{'B'});
}

}  // namespace
}  // namespace vornis
