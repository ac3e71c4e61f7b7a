// Fuzzes the terminal key decoder over any bytes arriving at any times.
//
// Input: the bytes the terminal sends, where 0xFF d stands for a pause of d milliseconds
// between two reads (0xFF itself never comes from a terminal as a key). The same input is
// decoded three ways: read by read as the console does, in bursts (reads closer together than
// the Esc delay joined), and one byte at a time. All three must give the same keys, since a
// terminal may split its output anywhere; every key must be one the program knows; and once
// the line has been quiet for the delay nothing may be left unsettled but a string or a paste,
// which a quiet second ends.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/key_sequences.h"

namespace {

using vornis::KeyCode;
using vornis::KeyDecoder;
using vornis::KeySequence;

constexpr std::uint8_t PauseMark = 0xFF;
constexpr int EscDelay = vornis::DefaultEscDelayMs;

struct Read {
  std::int64_t AtMs;
  std::string Bytes;
};

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "key decoder fuzzer: %s\n", what);
  std::abort();
}

// What a console builds: what terminfo says for an xterm, then the fixed forms.
std::vector<KeySequence> Table() {
  std::vector<KeySequence> t = {
      {"\x1bOA", vornis::KeyUp},          {"\x1bOB", vornis::KeyDown},
      {"\x1bOD", vornis::KeyLeft},        {"\x1bOC", vornis::KeyRight},
      {"\x1bOH", vornis::KeyHome},        {"\x1bOF", vornis::KeyEnd},
      {"\x1b[5~", vornis::KeyPgUp},       {"\x1b[6~", vornis::KeyPgDn},
      {"\x1b[2~", vornis::KeyIns},        {"\x1b[3~", vornis::KeyDel},
      {"\x1bOP", vornis::KeyF1},          {"\x1b[15~", vornis::KeyF5},
      {"\x1b[21~", vornis::KeyF10},       {"\x1b[Z", vornis::KeyShiftTab},
      {"\x1b[5;5~", vornis::KeyCtrlPgUp}, {"\x1b[6;5~", vornis::KeyCtrlPgDn},
      {"\x1b[15;5~", vornis::KeyCtrlF5},  {"\x1b[15;3~", vornis::KeyAltF5},
  };
  for (KeySequence& s : vornis::FixedKeySequences()) t.push_back(std::move(s));
  return t;
}

const std::vector<KeySequence>& TheTable() {
  static const std::vector<KeySequence> table = Table();
  return table;
}

const std::set<KeyCode>& KnownCodes() {
  static const std::set<KeyCode> codes = [] {
    std::set<KeyCode> c = {vornis::KeyCtrlC, vornis::KeyBackspace, vornis::KeyTab,
                           vornis::KeyEnter, vornis::KeyEsc,       vornis::KeySuspend,
                           vornis::KeyCtrlN, vornis::KeyCtrlP,     vornis::KeyCtrlR};
    for (KeyCode k = 0x20; k <= 0x7E; ++k) c.insert(k);
    for (char l = 'A'; l <= 'Z'; ++l) c.insert(vornis::KeyAlt(l));
    for (const KeySequence& s : TheTable()) c.insert(s.Code);
    return c;
  }();
  return codes;
}

std::vector<Read> Reads(const std::uint8_t* data, std::size_t size) {
  std::vector<Read> reads(1, Read{0, {}});
  std::int64_t now = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == PauseMark) {
      now += i + 1 < size ? data[++i] : 0;
      reads.push_back(Read{now, {}});
    } else {
      reads.back().Bytes.push_back(static_cast<char>(data[i]));
    }
  }
  return reads;
}

// Decodes as the console does: what is there is fed, then the clock is looked at; a pause of
// the Esc delay or more settles an unfinished sequence before the next read is fed.
std::vector<KeyCode> Decode(const std::vector<Read>& reads) {
  // One decoder for every run, emptied by Clear: building its table costs more than decoding.
  static KeyDecoder decoder(TheTable());
  decoder.Clear();
  std::vector<KeyCode> keys;
  std::int64_t last = 0;
  for (const Read& r : reads) {
    if (const auto deadline = decoder.Deadline(); deadline && *deadline < last)
      Fault("a deadline before the last byte");
    decoder.Advance(r.AtMs);
    decoder.Feed(r.Bytes, r.AtMs);
    decoder.Advance(r.AtMs);
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    last = r.AtMs;
  }
  decoder.Advance(last + EscDelay);
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  if (const auto deadline = decoder.Deadline()) {
    // Only a string or a paste may wait longer than the Esc delay; its quiet second ends it.
    if (*deadline <= last + EscDelay) Fault("input left unsettled after a quiet delay");
    decoder.Advance(*deadline);
    // A paste cut off by it still gives its text; nothing else comes of a quiet second.
    while (decoder.HasKey()) {
      const KeyCode k = decoder.TakeKey();
      if (k != vornis::KeyPaste) Fault("a key from a quiet second");
      keys.push_back(k);
    }
    if (decoder.Deadline()) Fault("a string or a paste left open after a quiet second");
  }
  return keys;
}

std::optional<std::vector<Read>> Bursts(const std::vector<Read>& reads) {
  // A read that brought nothing moves no clock the decoder keeps, so it is left out here.
  // A burst is seen at the time of its last read, which moves its first bytes later. Where that
  // would move them across the quiet second after the burst before, the time alone decides
  // whether a string or a paste has ended, so joining cannot keep the keys: such input is not
  // joined at all.
  std::vector<Read> out;
  std::int64_t first = 0;
  std::optional<std::int64_t> before;
  const auto quietSince = [&before](std::int64_t t) {
    return before && t - *before > vornis::HeldInputQuietMs;
  };
  for (const Read& r : reads) {
    if (r.Bytes.empty()) continue;
    if (!out.empty() && r.AtMs - out.back().AtMs < EscDelay) {
      if (quietSince(r.AtMs) != quietSince(first)) return std::nullopt;
      out.back().Bytes += r.Bytes;
      out.back().AtMs = r.AtMs;
    } else {
      if (!out.empty()) before = out.back().AtMs;
      first = r.AtMs;
      out.push_back(r);
    }
  }
  return out;
}

std::vector<Read> Bytewise(const std::vector<Read>& reads) {
  std::vector<Read> out;
  for (const Read& r : reads) {
    if (r.Bytes.empty()) out.push_back(r);
    for (char b : r.Bytes) out.push_back(Read{r.AtMs, std::string(1, b)});
  }
  return out;
}

// Ctrl+C throws away the keys still queued when it arrives, and how many are queued depends on
// how the bytes were split into reads: what must agree is whether a Ctrl+C came and every key
// after the last one.
std::pair<bool, std::vector<KeyCode>> AfterCtrlC(const std::vector<KeyCode>& keys) {
  auto last = keys.end();
  for (auto k = keys.begin(); k != keys.end(); ++k)
    if (*k == vornis::KeyCtrlC) last = k;
  if (last == keys.end()) return {false, keys};
  return {true, std::vector<KeyCode>(last + 1, keys.end())};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Read> reads = Reads(data, size);
  const std::vector<KeyCode> keys = Decode(reads);
  std::size_t bytes = 0;
  for (const Read& r : reads) bytes += r.Bytes.size();
  if (keys.size() > bytes) Fault("more keys than bytes");
  for (KeyCode k : keys)
    if (KnownCodes().count(k) == 0 && !vornis::IsTextKey(k) && k != vornis::KeyPaste &&
        k != vornis::KeyMouse)
      Fault("a key code the program does not know");
  if (const auto bursts = Bursts(reads); bursts && AfterCtrlC(Decode(*bursts)) != AfterCtrlC(keys))
    Fault("joining reads changed the keys");
  if (AfterCtrlC(Decode(Bytewise(reads))) != AfterCtrlC(keys))
    Fault("splitting reads changed the keys");

  // Clear drops everything, decoded or not.
  static KeyDecoder decoder(TheTable());
  for (const Read& r : reads) decoder.Feed(r.Bytes, r.AtMs);
  decoder.Clear();
  if (decoder.HasKey() || decoder.Deadline()) Fault("Clear left input behind");
  return 0;
}
