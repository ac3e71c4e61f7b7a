#include "terminal/key_decoder.h"

namespace vornis {
namespace {

constexpr char Esc = '\x1b';
constexpr unsigned char Bel = 0x07;
constexpr unsigned char Can = 0x18;  // CAN and SUB cancel a string, as terminals have it
constexpr unsigned char Sub = 0x1A;

bool IsParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}
bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
// OSC, DCS, APC, PM, SOS: ESC ] P _ ^ X.
bool IsStringOpener(unsigned char b) {
  return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}
// DCS, SOS, OSC, PM, APC in their 8-bit form.
bool IsC1StringOpener(unsigned char b) {
  return b == 0x90 || b == 0x98 || b == 0x9D || b == 0x9E || b == 0x9F;
}
constexpr unsigned char C1Csi = 0x9B;
constexpr unsigned char C1St = 0x9C;
// ESC [ M and the button, column and row, a byte each.
constexpr std::size_t X10ReportBytes = 3;
bool IsLetter(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& table, int escDelayMs)
    : escDelayMs_(escDelayMs < 0 ? 0 : escDelayMs) {
  for (const KeySequence& entry : table)
    if (entry.Bytes.size() >= 2 && entry.Bytes[0] == Esc) {
      table_.emplace(entry.Bytes, entry.Code);
      if (entry.Bytes.size() > longest_) longest_ = entry.Bytes.size();
    }
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteMs_ = nowMs;
  Drain(false);
}

bool KeyDecoder::Unsettled() const {
  return pos_ < pending_.size() || mode_ == Mode::StringEsc || mode_ == Mode::LongCsi;
}

void KeyDecoder::Advance(std::int64_t nowMs) {
  if (Held() && nowMs > lastByteMs_ + HeldInputQuietMs) {
    const bool paste = mode_ == Mode::Paste;
    EndHeld();
    if (paste) FinishPaste();
  }
  if (!Unsettled() || nowMs < lastByteMs_ + escDelayMs_) return;
  // A quiet line ends a long CSI as it ends a short one, and an ESC in a string was its end.
  if (mode_ == Mode::StringEsc || mode_ == Mode::LongCsi) mode_ = Mode::Keys;
  Drain(true);
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (Unsettled()) return lastByteMs_ + escDelayMs_;
  if (Held()) return lastByteMs_ + HeldInputQuietMs + 1;
  return std::nullopt;
}

KeyCode KeyDecoder::TakeKey() {
  if (keys_.empty()) return KeyNone;
  const KeyCode key = keys_.front();
  keys_.pop_front();
  if (key == KeyMouse) {
    lastMouse_ = mice_.front();
    mice_.pop_front();
  } else if (key == KeyPaste) {
    lastPaste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return key;
}

void KeyDecoder::Clear() {
  keys_.clear();
  mice_.clear();
  pastes_.clear();
  paste_.clear();
  pending_.clear();
  pos_ = 0;
  EndHeld();
}

void KeyDecoder::EndHeld() {
  mode_ = Mode::Keys;
  pasteEndSeen_ = 0;
  afterC2_ = false;
  heldBytes_ = 0;
}

void KeyDecoder::HeldByte(unsigned char b) {
  if (++heldBytes_ <= HeldInputLimit) return;
  if (b == 0x03) keys_.push_back(KeyCtrlC);
  if (b == 0x1A) keys_.push_back(KeySuspend);
}

void KeyDecoder::OpenString(StringEnd end, std::size_t consumed) {
  Emit(KeyNone, consumed);
  EndHeld();
  mode_ = Mode::String;
  stringEnd_ = end;
}

void KeyDecoder::DropKeys() {
  keys_.clear();
  mice_.clear();
  pastes_.clear();
  if (mode_ == Mode::Paste) pasteDropped_ = true;
  // Outside Keys mode Drain has consumed every byte; in it, what is left is an unfinished key.
  pending_.clear();
  pos_ = 0;
}

void KeyDecoder::Drain(bool timedOut) {
  while (pos_ < pending_.size()) {
    if (mode_ != Mode::Keys) {
      Skip();
    } else if (DecodeOne(timedOut) == Step::NeedMore) {
      break;
    }
  }
  pending_.erase(0, pos_);
  pos_ = 0;
}

void KeyDecoder::Emit(KeyCode code, std::size_t consumed) {
  if (code == KeyCtrlC) {
    keys_.clear();
    mice_.clear();
    pastes_.clear();
  }
  if (code != KeyNone) keys_.push_back(code);
  pos_ += consumed;
}

// A paste has ended: its text goes out as one KeyPaste, unless the keys were dropped meanwhile.
void KeyDecoder::FinishPaste() {
  if (!pasteDropped_) {
    pastes_.push_back(std::move(paste_));
    keys_.push_back(KeyPaste);
  }
  paste_.clear();
  pasteDropped_ = false;
}

void KeyDecoder::KeepPasted(std::string_view bytes) {
  if (pasteDropped_ || paste_.size() >= MaxPasteKept) return;
  paste_.append(bytes.substr(0, MaxPasteKept - paste_.size()));
}

// params is what stands between "ESC [ <" and the final M (pressed) or m (released).
void KeyDecoder::EmitMouse(std::string_view params, char final, std::size_t consumed) {
  int value[3] = {0, 0, 0};
  int n = 0;
  bool valid = !params.empty();
  for (std::size_t i = 0; i < params.size() && valid; ++i) {
    const char c = params[i];
    if (c == ';') {
      valid = ++n <= 2;
    } else if (c >= '0' && c <= '9' && value[n] < 100000) {
      value[n] = value[n] * 10 + (c - '0');
    } else {
      valid = false;
    }
  }
  if (!valid || n != 2 || value[1] < 1 || value[2] < 1 || final != 'M') {
    Emit(KeyNone, consumed);  // a release, or no report at all
    return;
  }
  const int b = value[0];
  MouseEvent e;
  e.X = value[1];
  e.Y = value[2];
  if (b & 64) {
    if ((b & 3) > 1) {
      Emit(KeyNone, consumed);  // the wheel tilted sideways
      return;
    }
    e.Action = (b & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
  } else if ((b & 32) || (b & 3) == 3 || (b & 128)) {
    Emit(KeyNone, consumed);  // a drag, or a button beyond the third
    return;
  } else {
    e.Button = (b & 3) + 1;
    if (e.Button == 1) {
      e.Double = lastPressMs_ >= 0 && lastByteMs_ - lastPressMs_ <= DoubleClickMs &&
                 lastPress_.X == e.X && lastPress_.Y == e.Y;
      // A third press starts the count again.
      lastPressMs_ = e.Double ? -1 : lastByteMs_;
      lastPress_ = e;
    }
  }
  mice_.push_back(e);
  Emit(KeyMouse, consumed);
}

void KeyDecoder::Skip() {
  const std::string_view rest = Rest();
  std::size_t i = 0;
  switch (mode_) {
    case Mode::Keys:
      return;
    case Mode::String:
      for (; i < rest.size() && mode_ == Mode::String; ++i) {
        const auto b = static_cast<unsigned char>(rest[i]);
        if (b == Bel || b == Can || b == Sub) {
          EndHeld();
        } else if (b == 0x1B) {
          mode_ = Mode::StringEsc;
        } else if (b == C1St && (stringEnd_ == StringEnd::RawC1 ||
                                 (stringEnd_ == StringEnd::Utf8C1 && afterC2_))) {
          EndHeld();
        } else {
          HeldByte(b);
          afterC2_ = b == 0xC2;
        }
      }
      break;
    case Mode::StringEsc:
      EndHeld();
      if (rest[0] == '\\') {
        i = 1;  // ESC \ is the string terminator
      } else if (pos_ > 0) {
        // Any other byte: the ESC began a new sequence. It was consumed already, so it goes back
        // in front of the byte (the place before pos_ is free).
        pending_[--pos_] = Esc;
      } else {
        pending_.insert(0, 1, Esc);
      }
      break;
    case Mode::Paste: {
      const std::string_view end(PasteEnd);
      for (; i < rest.size() && mode_ == Mode::Paste; ++i) {
        // The mark's first byte occurs in it only once, so a mismatch restarts at 0 or 1; the
        // bytes taken for the start of a mark were text after all.
        if (rest[i] == end[pasteEndSeen_]) {
          if (++pasteEndSeen_ == end.size()) EndHeld();
        } else {
          KeepPasted(end.substr(0, pasteEndSeen_));
          pasteEndSeen_ = rest[i] == Esc ? 1 : 0;
          HeldByte(static_cast<unsigned char>(rest[i]));
          if (pasteEndSeen_ == 0) KeepPasted(rest.substr(i, 1));
        }
      }
      if (mode_ == Mode::Keys) FinishPaste();
      break;
    }
    case Mode::LongCsi:
      for (; i < rest.size(); ++i) {
        const auto b = static_cast<unsigned char>(rest[i]);
        if (IsParameterOrIntermediate(b)) continue;
        if (IsFinal(b)) ++i;  // otherwise broken off: the byte is the next key's
        mode_ = Mode::Keys;
        break;
      }
      break;
  }
  pos_ += i;
}

KeyDecoder::Step KeyDecoder::DecodeOne(bool timedOut) {
  const auto b = static_cast<unsigned char>(pending_[pos_]);
  if (b == 0x1B) return DecodeEscape(timedOut);
  if (b == C1Csi) return DecodeCsi(1, timedOut);
  if (IsC1StringOpener(b)) {
    OpenString(StringEnd::RawC1, 1);
    return Step::Done;
  }
  if (b >= 0x80) return DecodeUtf8(timedOut);
  KeyCode code = KeyNone;
  if (b == '\r' || b == '\n') {
    code = KeyEnter;
  } else if (b == '\t') {
    code = KeyTab;
  } else if (b == 0x7F || b == 0x08) {
    code = KeyBackspace;
  } else if (b == 0x03) {
    code = KeyCtrlC;
  } else if (b == 0x0E || b == 0x10 || b == 0x12) {
    code = b;  // Ctrl+N, Ctrl+P, Ctrl+R
  } else if (b == 0x1A) {
    code = KeySuspend;
  } else if (b >= 0x20 && b <= 0x7E) {
    code = b;
  }
  Emit(code, 1);
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool timedOut) {
  const std::string_view have = Rest();
  const std::size_t n = have.size();

  // The table first, longest match: it knows the forms that do not follow the CSI grammar
  // (the Linux console's ESC [ [ A, for one).
  const auto next = table_.lower_bound(have);
  const bool couldGrow = next != table_.end() && next->first.size() > n &&
                         std::string_view(next->first).starts_with(have);
  if (couldGrow && !timedOut) return Step::NeedMore;
  for (std::size_t len = n < longest_ ? n : longest_; len >= 2; --len) {
    if (auto hit = table_.find(have.substr(0, len)); hit != table_.end()) {
      Emit(hit->second, len);
      return Step::Done;
    }
  }

  if (n == 1) {
    if (!timedOut) return Step::NeedMore;
    Emit(KeyEsc, 1);
    return Step::Done;
  }
  const auto second = static_cast<unsigned char>(have[1]);
  if (IsStringOpener(second)) {
    // A reply comes in one piece; the opener alone, with the line quiet after it, was typed
    // (Alt+Shift+P is ESC P). Alt+] has no code, so ESC ] is always a string's start: its rest
    // may come after a pause.
    if (n == 2 && second != ']') {
      if (!timedOut) return Step::NeedMore;
      Emit(KeyAlt(static_cast<char>(second)), 2);
      return Step::Done;
    }
    OpenString(StringEnd::SevenBit, 2);
    return Step::Done;
  }
  if (second == '[' || second == 'O') {
    if (second == 'O' && n == 2) {
      if (!timedOut) return Step::NeedMore;
      Emit(KeyAlt('O'), 2);
      return Step::Done;
    }
    return DecodeCsi(2, timedOut);
  }
  if (second == 0x1B) {
    Emit(KeyEsc, 1);  // Esc pressed twice in quick succession
  } else if (IsLetter(second)) {
    Emit(KeyAlt(static_cast<char>(second)), 2);
  } else if (second >= 0x80) {
    Emit(KeyNone, 1);  // Alt with a non-ASCII character: no code; the character goes too
  } else {
    Emit(KeyNone, 2);  // Alt with a key that has no Alt code
  }
  return Step::Done;
}

// CSI parameters ... final, or SS3 (optionally with parameters) and a final byte. An unknown
// one is swallowed whole, so its bytes never read as keys.
KeyDecoder::Step KeyDecoder::DecodeCsi(std::size_t introLen, bool timedOut) {
  const std::string_view have = Rest();
  const std::size_t n = have.size();
  const bool ss3 = introLen == 2 && have[1] == 'O';
  std::size_t i = introLen;
  while (i < n && IsParameterOrIntermediate(static_cast<unsigned char>(have[i]))) ++i;
  if (i == n) {
    if (n > MaxSequenceLength) {
      // No key is this long: skip the rest as it comes instead of keeping it.
      Emit(KeyNone, n);
      mode_ = Mode::LongCsi;
      return Step::Done;
    }
    if (!timedOut) return Step::NeedMore;
    Emit(KeyNone, n);
    return Step::Done;
  }
  if (!ss3 && i == introLen && have[i] == 'M') {
    // An X10 mouse report: its three bytes are any bytes at all, never keys.
    const std::size_t whole = introLen + 1 + X10ReportBytes;
    if (n < whole && !timedOut) return Step::NeedMore;
    Emit(KeyNone, n < whole ? n : whole);
    return Step::Done;
  }
  if (IsFinal(static_cast<unsigned char>(have[i]))) {
    if (!ss3 && i > introLen && have[introLen] == '<') {
      EmitMouse(have.substr(introLen + 1, i - introLen - 1), have[i], i + 1);
      return Step::Done;
    }
    if (have.substr(0, i + 1) == PasteStart) {
      EndHeld();
      mode_ = Mode::Paste;
    }
    Emit(KeyNone, i + 1);
  } else if (ss3 && i == 2) {
    // Alt+O followed by something that cannot end a sequence.
    Emit(KeyAlt('O'), 2);
  } else {
    // Broken off by a byte that cannot belong to it: drop what came so far, keep the byte.
    Emit(KeyNone, i);
  }
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(bool timedOut) {
  const auto lead = static_cast<unsigned char>(pending_[pos_]);
  std::size_t len = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
  }
  if (len == 0) {
    Emit(KeyNone, 1);
    return Step::Done;
  }
  if (lead == 0xC2 && pos_ + 1 < pending_.size()) {
    // A C1 control written as UTF-8.
    const auto c1 = static_cast<unsigned char>(pending_[pos_ + 1]);
    if (c1 == C1Csi) return DecodeCsi(2, timedOut);
    if (IsC1StringOpener(c1)) {
      OpenString(StringEnd::Utf8C1, 2);
      return Step::Done;
    }
  }
  char32_t cp = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if (pos_ + i >= pending_.size()) {
      if (!timedOut) return Step::NeedMore;
      Emit(KeyNone, i);
      return Step::Done;
    }
    const auto b = static_cast<unsigned char>(pending_[pos_ + i]);
    // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
    const bool inRange = i > 1 || (lead == 0xE0   ? b >= 0xA0
                                   : lead == 0xED ? b < 0xA0
                                   : lead == 0xF0 ? b >= 0x90
                                   : lead == 0xF4 ? b < 0x90
                                                  : true);
    if ((b & 0xC0) != 0x80 || !inRange) {
      Emit(KeyNone, i);
      return Step::Done;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // C1 controls are no text.
  Emit(cp >= 0xA0 ? KeyText(cp) : KeyNone, len);
  return Step::Done;
}

int EscDelayFromEnvironment(const char* value) {
  if (!value || !*value) return DefaultEscDelayMs;
  int ms = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9' || p - value >= 5) return DefaultEscDelayMs;
    ms = ms * 10 + (*p - '0');
  }
  return ms > 10000 ? 10000 : ms;
}

}  // namespace vornis
