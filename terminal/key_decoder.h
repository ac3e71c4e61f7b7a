#pragma once
// Turns the bytes a terminal sends for key presses into the toolkit's key codes. Knows
// nothing of curses: the console hands it a table of sequences (from terminfo plus the fixed
// forms every cursor mode sends), feeds it what it reads together with the time it read it,
// and settles it once the input has been quiet for the Esc delay.
//
// Rules: a known sequence gives its code; an unknown escape sequence (CSI ... final byte, or
// SS3 and one byte) is swallowed whole; a string the terminal sends back (OSC, DCS, APC, PM,
// SOS: ESC ] P _ ^ X, then anything up to BEL or ESC \) is swallowed whole; pasted text
// between the bracketed-paste marks gives one KeyPaste, its text kept up to MaxPasteKept
// bytes; an SGR mouse report (CSI < b ; x ; y M or m) gives KeyMouse for a press or a wheel
// turn and nothing else; Esc and a letter is Alt + that letter; Esc alone is Esc once nothing
// followed it within the delay; CR and LF are Enter, DEL and BS Backspace; Ctrl+N, Ctrl+P and
// Ctrl+R are their codes; printable ASCII is itself; a UTF-8 character from U+00A0 on is
// KeyText of it; every key without a code is dropped. Ctrl+C goes before every key still
// queued, which it drops, as a terminal's interrupt flushes its input: whatever came first, it
// is the next key read.
// The 8-bit forms of CSI and of the string openers, raw (9B, 9D ...) or as UTF-8 (C2 9B,
// C2 9D ...), are read as their 7-bit forms, a string opened so ending also at the matching ST
// (9C, C2 9C); an X10 mouse report (ESC [ M and three bytes) is swallowed whole; ESC ] is a
// string's start even when the rest comes later (Alt+] has no code). A string or a paste ends
// after a quiet second whatever it holds, and past HeldInputLimit bytes Ctrl+C and Ctrl+Z in
// it act again, so input that never ends cannot hold them.
// Every byte is looked at a bounded number of times, so input of any length costs linear time.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/key_code.h"
#include "ui/mouse_event.h"

namespace vornis {

struct KeySequence {
  std::string Bytes;
  KeyCode Code;
};

// How long a lone Esc waits for the rest of a sequence, unless ESCDELAY says otherwise.
constexpr int DefaultEscDelayMs = 25;

// Ctrl+Z, which the console turns into a suspend (the terminal is in raw mode, so the line
// discipline never does). Not a key of the toolkit's: it never leaves the console.
constexpr KeyCode KeySuspend = 0x1A;

// Bracketed paste: the terminal sends these around pasted text once the program asks for it.
inline constexpr const char* PasteStart = "\x1b[200~";
inline constexpr const char* PasteEnd = "\x1b[201~";

// The most of one paste's text that is kept; the rest is dropped as it comes.
constexpr std::size_t MaxPasteKept = 4096;
// Two left presses on one cell this close together are a double click.
constexpr int DoubleClickMs = 400;

// A CSI or SS3 longer than this is no key: the rest of it is skipped as it arrives, never kept.
constexpr std::size_t MaxSequenceLength = 64;

// A string or a paste ends once the line has been quiet this long (more than this, exactly).
constexpr int HeldInputQuietMs = 1000;
// Past this many bytes of one string or paste, Ctrl+C and Ctrl+Z in it are keys again.
constexpr std::size_t HeldInputLimit = 1 << 20;

class KeyDecoder {
 public:
  // Earlier entries win over later ones with the same bytes; entries that do not start with
  // Esc are ignored (single bytes have fixed meanings).
  explicit KeyDecoder(const std::vector<KeySequence>& table, int escDelayMs = DefaultEscDelayMs);

  // Bytes read at time nowMs. Completes what it can; an unfinished sequence waits for more.
  void Feed(std::string_view bytes, std::int64_t nowMs);
  // Settles an unfinished sequence whose delay has run out by nowMs. The caller has read all
  // input available before calling, so a quiet line really was quiet.
  void Advance(std::int64_t nowMs);
  // When Advance next has something to settle; empty while nothing is unfinished.
  std::optional<std::int64_t> Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  // The key TakeKey would give, left in place; KeyNone when there is none.
  KeyCode NextKey() const { return keys_.empty() ? KeyNone : keys_.front(); }
  KeyCode TakeKey();
  // The text of the last KeyPaste taken; the report of the last KeyMouse taken, in the
  // terminal's cells counted from 1.
  const std::string& LastPaste() const { return lastPaste_; }
  const MouseEvent& LastMouse() const { return lastMouse_; }
  // Drops decoded keys and any unfinished sequence.
  void Clear();
  // Drops decoded keys and an unfinished key, but a terminal's string or a paste that has begun
  // stays recognised as one, so the rest of it is skipped when it arrives rather than read as
  // keys.
  void DropKeys();

 private:
  enum class Step { Done, NeedMore };
  // What ends a string besides BEL, ESC \, CAN and SUB: the ST of the form that opened it.
  enum class StringEnd { SevenBit, RawC1, Utf8C1 };
  // What the bytes from pos_ on belong to: keys, or something skipped until its end.
  enum class Mode {
    Keys,
    String,     // a terminal's string, until BEL, ESC or CAN/SUB
    StringEsc,  // an ESC in a string: with \ it ends it, any other byte starts a new sequence
    Paste,      // pasted text, until PasteEnd
    LongCsi,    // a CSI or SS3 past MaxSequenceLength, until its final byte
  };
  // Decodes one key from pos_ on; with timedOut an unfinished one is settled.
  Step DecodeOne(bool timedOut);
  Step DecodeEscape(bool timedOut);
  Step DecodeUtf8(bool timedOut);
  // A CSI whose introducer (ESC [, 9B or C2 9B) is the first introLen bytes of what is left.
  Step DecodeCsi(std::size_t introLen, bool timedOut);
  void OpenString(StringEnd end, std::size_t consumed);
  // Counts a byte of a string or a paste; past HeldInputLimit, Ctrl+C and Ctrl+Z are keys.
  void HeldByte(unsigned char b);
  bool Held() const { return mode_ == Mode::String || mode_ == Mode::Paste; }
  void EndHeld();
  // Skips bytes from pos_ on in the current mode, until the mode ends or the bytes do.
  void Skip();
  // Something that a quiet line settles: undecoded bytes, or a mode that time ends.
  bool Unsettled() const;
  void Emit(KeyCode code, std::size_t consumed);
  // A complete SGR mouse report: the key it gives, if any.
  void EmitMouse(std::string_view params, char final, std::size_t consumed);
  void KeepPasted(std::string_view bytes);
  void FinishPaste();
  void Drain(bool timedOut);
  std::string_view Rest() const { return std::string_view(pending_).substr(pos_); }

  std::map<std::string, KeyCode, std::less<>> table_;
  std::size_t longest_ = 0;
  int escDelayMs_;
  std::string pending_;
  std::size_t pos_ = 0;  // pending_ before pos_ is decoded; dropped at the end of a Drain
  Mode mode_ = Mode::Keys;
  std::size_t pasteEndSeen_ = 0;  // how much of PasteEnd the last bytes matched
  StringEnd stringEnd_ = StringEnd::SevenBit;
  bool afterC2_ = false;       // the string's last byte was C2, maybe the start of C2 9C
  std::size_t heldBytes_ = 0;  // bytes of the current string or paste so far
  std::int64_t lastByteMs_ = 0;
  std::deque<KeyCode> keys_;
  std::deque<MouseEvent> mice_;     // one for each KeyMouse in keys_
  std::deque<std::string> pastes_;  // one for each KeyPaste in keys_
  std::string paste_;               // the paste being read
  bool pasteDropped_ = false;       // the paste being read began before the keys were dropped
  MouseEvent lastMouse_;
  std::string lastPaste_;
  std::int64_t lastPressMs_ = -1;  // the last single left press, for double clicks
  MouseEvent lastPress_;
};

// ESCDELAY as a user sets it: digits only, within reason; otherwise the default.
int EscDelayFromEnvironment(const char* value);

}  // namespace vornis
