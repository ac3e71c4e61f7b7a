#pragma once
// The tests' own patch writer, a second implementation beside patch/: it writes records and
// actions exactly as a test spells them, from the public descriptions of the formats, with its
// own number encoding, so that a fault in the readers shows as a failing test instead of
// agreeing with itself.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vornis::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

inline std::uint32_t Crc(const Bytes& bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

class IpsWriter {
 public:
  explicit IpsWriter(bool wide = false) : wide_(wide) {
    const std::string magic = wide ? "IPS32" : "PATCH";
    out_.assign(magic.begin(), magic.end());
  }
  IpsWriter& Data(std::uint32_t offset, const Bytes& bytes) {
    Offset(offset);
    Big(bytes.size(), 2);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  IpsWriter& Run(std::uint32_t offset, std::uint16_t count, std::uint8_t value) {
    Offset(offset);
    Big(0, 2);
    Big(count, 2);
    out_.push_back(value);
    return *this;
  }
  // Raw bytes, for records that lie.
  IpsWriter& Raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The records alone, without an end marker.
  Bytes Body() const { return out_; }
  // The end marker and then these bytes (a length to cut to, or junk).
  Bytes EndWith(const Bytes& after) const {
    Bytes out = End();
    out.insert(out.end(), after.begin(), after.end());
    return out;
  }
  Bytes End() const {
    Bytes out = out_;
    const std::string mark = wide_ ? "EEOF" : "EOF";
    out.insert(out.end(), mark.begin(), mark.end());
    return out;
  }
  Bytes EndCut(std::uint32_t size) const {
    Bytes out = End();
    for (int i = wide_ ? 3 : 2; i >= 0; --i)
      out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    return out;
  }

 private:
  void Big(std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
      out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Offset(std::uint32_t offset) { Big(offset, wide_ ? 4 : 3); }
  bool wide_;
  Bytes out_;
};

// A variable-length number: seven bits a byte, lowest first, the last byte's top bit set, one
// taken off the rest at each further byte.
inline void PutVar(Bytes& out, std::uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n & 0x7F));
    n = (n >> 7) - 1;
  }
  out.push_back(static_cast<std::uint8_t>(n | 0x80));
}

inline void PutCrc(Bytes& out, std::uint32_t crc) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

class BpsWriter {
 public:
  BpsWriter(const Bytes& source, std::uint64_t targetSize, const std::string& metadata = "")
      : source_(source) {
    out_ = BytesOf("BPS1");
    PutVar(out_, source.size());
    PutVar(out_, targetSize);
    PutVar(out_, metadata.size());
    out_.insert(out_.end(), metadata.begin(), metadata.end());
  }
  BpsWriter& SourceRead(std::uint64_t length) { return Action(0, length); }
  BpsWriter& TargetRead(const Bytes& bytes) {
    Action(1, bytes.size());
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // A copy's step from where the last copy of its kind ended.
  BpsWriter& SourceCopy(std::uint64_t length, std::int64_t step) {
    Action(2, length);
    return Step(step);
  }
  BpsWriter& TargetCopy(std::uint64_t length, std::int64_t step) {
    Action(3, length);
    return Step(step);
  }
  BpsWriter& Raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes End(const Bytes& target) const {
    Bytes out = out_;
    PutCrc(out, Crc(source_));
    PutCrc(out, Crc(target));
    PutCrc(out, Crc(out));
    return out;
  }

 private:
  BpsWriter& Action(unsigned mode, std::uint64_t length) {
    PutVar(out_, (length - 1) << 2 | mode);
    return *this;
  }
  BpsWriter& Step(std::int64_t step) {
    const std::uint64_t distance = static_cast<std::uint64_t>(step < 0 ? -step : step);
    PutVar(out_, distance << 1 | (step < 0 ? 1 : 0));
    return *this;
  }
  Bytes source_;
  Bytes out_;
};

// A UPS of source and target, hunk by hunk: each run of differing bytes XORed, ended by a zero
// byte that stands for one unchanged byte.
inline Bytes MakeUpsPatch(const Bytes& source, const Bytes& target) {
  Bytes out = BytesOf("UPS1");
  PutVar(out, source.size());
  PutVar(out, target.size());
  const std::size_t span = std::max(source.size(), target.size());
  const auto at = [](const Bytes& b, std::size_t i) -> std::uint8_t {
    return i < b.size() ? b[i] : 0;
  };
  std::size_t last = 0;
  for (std::size_t i = 0; i < span;) {
    if (at(source, i) == at(target, i)) {
      ++i;
      continue;
    }
    PutVar(out, i - last);
    while (i < span && at(source, i) != at(target, i)) {
      out.push_back(static_cast<std::uint8_t>(at(source, i) ^ at(target, i)));
      ++i;
    }
    out.push_back(0);
    ++i;
    last = i;
  }
  PutCrc(out, Crc(source));
  PutCrc(out, Crc(target));
  PutCrc(out, Crc(out));
  return out;
}

}  // namespace vornis::test
