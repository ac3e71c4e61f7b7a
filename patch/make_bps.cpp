#include <algorithm>
#include <cstring>

#include "patch/make_patch.h"
#include "patch/patch_numbers.h"

namespace vornis {
namespace {

constexpr std::size_t KeyBytes = 8;  // bytes a hash looks at
constexpr std::int64_t MinCopy = 8;  // shorter matches are cheaper stored

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (;;) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 | low));
      return;
    }
    out.push_back(low);
    --value;
  }
}

void PutLittle32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t KeyOf(const std::uint8_t* p, unsigned bits) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<std::uint32_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

std::int64_t Common(std::span<const std::uint8_t> a, std::size_t at,
                    std::span<const std::uint8_t> b, std::size_t bt) {
  const std::size_t most = std::min(a.size() - at, b.size() - bt);
  std::size_t n = 0;
  while (n < most && a[at + n] == b[bt + n]) ++n;
  return static_cast<std::int64_t>(n);
}

class Encoder {
 public:
  Encoder(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
      : source_(source), target_(target) {
    bits_ = 10;
    while (bits_ < 24 && (std::size_t{1} << bits_) < source.size() + target.size()) ++bits_;
    sourceIndex_.assign(std::size_t{1} << bits_, 0);
    targetIndex_.assign(std::size_t{1} << bits_, 0);
    if (source.size() >= KeyBytes)
      for (std::size_t i = 0; i + KeyBytes <= source.size(); ++i)
        sourceIndex_[KeyOf(source.data() + i, bits_)] = static_cast<std::uint32_t>(i + 1);
  }

  void Run(std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < target_.size()) {
      const std::int64_t read = i < source_.size() ? Common(source_, i, target_, i) : 0;
      std::int64_t sourceCopy = 0, targetCopy = 0;
      std::size_t sourceFrom = 0, targetFrom = 0;
      if (i + KeyBytes <= target_.size()) {
        const std::uint32_t key = KeyOf(target_.data() + i, bits_);
        if (const std::uint32_t s = sourceIndex_[key]; s != 0) {
          sourceFrom = s - 1;
          sourceCopy = Common(source_, sourceFrom, target_, i);
        }
        if (const std::uint32_t t = targetIndex_[key]; t != 0) {
          targetFrom = t - 1;
          targetCopy = Common(target_, targetFrom, target_, i);
        }
      }
      // A run of one byte: copied from the byte before, one after another.
      if (i > 0) {
        std::int64_t run = 0;
        while (i + static_cast<std::size_t>(run) < target_.size() &&
               target_[i + static_cast<std::size_t>(run)] == target_[i - 1])
          ++run;
        if (run > targetCopy) {
          targetCopy = run;
          targetFrom = i - 1;
        }
      }
      std::size_t step = 0;
      if (read >= 4 && read >= sourceCopy && read >= targetCopy) {
        Flush(out, i);
        Action(out, 0, read);
        step = static_cast<std::size_t>(read);
      } else if (sourceCopy >= MinCopy && sourceCopy >= targetCopy) {
        Flush(out, i);
        Action(out, 2, sourceCopy);
        Distance(out, static_cast<std::int64_t>(sourceFrom) - sourceRelative_);
        sourceRelative_ = static_cast<std::int64_t>(sourceFrom) + sourceCopy;
        step = static_cast<std::size_t>(sourceCopy);
      } else if (targetCopy >= MinCopy) {
        Flush(out, i);
        Action(out, 3, targetCopy);
        Distance(out, static_cast<std::int64_t>(targetFrom) - targetRelative_);
        targetRelative_ = static_cast<std::int64_t>(targetFrom) + targetCopy;
        step = static_cast<std::size_t>(targetCopy);
      } else {
        if (pending_ == 0) literalFrom_ = i;
        ++pending_;
        step = 1;
      }
      for (std::size_t k = i; k < i + step; ++k)
        if (k + KeyBytes <= target_.size())
          targetIndex_[KeyOf(target_.data() + k, bits_)] = static_cast<std::uint32_t>(k + 1);
      i += step;
    }
    Flush(out, i);
  }

 private:
  void Action(std::vector<std::uint8_t>& out, unsigned mode, std::int64_t length) {
    PutNumber(out, (static_cast<std::uint64_t>(length - 1) << 2) | mode);
  }
  void Distance(std::vector<std::uint8_t>& out, std::int64_t d) {
    PutNumber(out, static_cast<std::uint64_t>(d < 0 ? -d : d) << 1 | (d < 0 ? 1u : 0u));
  }
  // Stores the bytes waiting to be stored, before the action at i.
  void Flush(std::vector<std::uint8_t>& out, std::size_t) {
    if (pending_ == 0) return;
    Action(out, 1, static_cast<std::int64_t>(pending_));
    out.insert(out.end(), target_.begin() + static_cast<std::ptrdiff_t>(literalFrom_),
               target_.begin() + static_cast<std::ptrdiff_t>(literalFrom_ + pending_));
    pending_ = 0;
  }

  std::span<const std::uint8_t> source_, target_;
  unsigned bits_ = 10;
  std::vector<std::uint32_t> sourceIndex_, targetIndex_;  // position + 1 of a key, 0 for none
  std::int64_t sourceRelative_ = 0, targetRelative_ = 0;
  std::size_t literalFrom_ = 0, pending_ = 0;
};

}  // namespace

std::vector<std::uint8_t> MakeBps(std::span<const std::uint8_t> source,
                                  std::span<const std::uint8_t> target) {
  std::vector<std::uint8_t> out = {'B', 'P', 'S', '1'};
  PutNumber(out, source.size());
  PutNumber(out, target.size());
  PutNumber(out, 0);  // no metadata
  Encoder(source, target).Run(out);
  PutLittle32(out, Crc32Of(source));
  PutLittle32(out, Crc32Of(target));
  PutLittle32(out, Crc32Of(out));
  return out;
}

}  // namespace vornis
