#include "ui/terminal/key_decoder.h"

namespace vornis {
namespace {

constexpr char Esc = '\x1b';

bool IsParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}
bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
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

void KeyDecoder::Advance(std::int64_t nowMs) {
  if (!pending_.empty() && nowMs >= lastByteMs_ + escDelayMs_) Drain(true);
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByteMs_ + escDelayMs_;
}

KeyCode KeyDecoder::TakeKey() {
  if (keys_.empty()) return KeyNone;
  const KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Clear() {
  keys_.clear();
  pending_.clear();
}

void KeyDecoder::Drain(bool timedOut) {
  while (!pending_.empty())
    if (DecodeOne(timedOut) == Step::NeedMore) return;
}

void KeyDecoder::Emit(KeyCode code, std::size_t consumed) {
  if (code != KeyNone) keys_.push_back(code);
  pending_.erase(0, consumed);
}

KeyDecoder::Step KeyDecoder::DecodeOne(bool timedOut) {
  const auto b = static_cast<unsigned char>(pending_[0]);
  if (b == 0x1B) return DecodeEscape(timedOut);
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
  } else if (b >= 0x20 && b <= 0x7E) {
    code = b;
  }
  Emit(code, 1);
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool timedOut) {
  const std::size_t n = pending_.size();
  const std::string_view have(pending_);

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
  const auto second = static_cast<unsigned char>(pending_[1]);
  if (second == '[' || second == 'O') {
    if (second == 'O' && n == 2) {
      if (!timedOut) return Step::NeedMore;
      Emit(KeyAlt('O'), 2);
      return Step::Done;
    }
    // CSI parameters ... final, or SS3 (optionally with parameters) and a final byte. An
    // unknown one is swallowed whole, so its bytes never read as keys.
    std::size_t i = 2;
    while (i < n && IsParameterOrIntermediate(static_cast<unsigned char>(pending_[i]))) ++i;
    if (i == n) {
      if (!timedOut) return Step::NeedMore;
      Emit(KeyNone, n);
      return Step::Done;
    }
    if (IsFinal(static_cast<unsigned char>(pending_[i]))) {
      Emit(KeyNone, i + 1);
    } else if (second == 'O' && i == 2) {
      // Alt+O followed by something that cannot end a sequence.
      Emit(KeyAlt('O'), 2);
    } else {
      // Broken off by a byte that cannot belong to it: drop what came so far, keep the byte.
      Emit(KeyNone, i);
    }
    return Step::Done;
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

KeyDecoder::Step KeyDecoder::DecodeUtf8(bool timedOut) {
  const auto lead = static_cast<unsigned char>(pending_[0]);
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
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= pending_.size()) {
      if (!timedOut) return Step::NeedMore;
      Emit(KeyNone, i);
      return Step::Done;
    }
    if ((static_cast<unsigned char>(pending_[i]) & 0xC0) != 0x80) {
      Emit(KeyNone, i);
      return Step::Done;
    }
  }
  Emit(KeyNone, len);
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
