#include <algorithm>

#include "patch/make_patch.h"

namespace vornis {
namespace {

constexpr std::int64_t EofOffset = 0x454F46;  // "EOF": a record cannot start here
constexpr std::int64_t MaxRecord = 0xFFFF;
constexpr std::int64_t MinRun = 9;  // a run record (8 bytes) beats this many stored bytes
// Unchanged bytes kept inside a record rather than starting another (5 bytes of framing).
constexpr std::int64_t MaxGap = 5;

void PutBig(std::vector<std::uint8_t>& out, std::int64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Writer {
 public:
  Writer(std::span<const std::uint8_t> target, std::vector<std::uint8_t>& out)
      : target_(target), out_(out) {}

  // Records for target[from, to).
  void Changed(std::int64_t from, std::int64_t to) {
    while (from < to) {
      if (from == EofOffset) {
        // Started one byte earlier, the previous byte stored as it is.
        const std::int64_t end = std::min(to, from - 1 + MaxRecord);
        Data(from - 1, end);
        from = end;
        continue;
      }
      const std::int64_t run = RunAt(from, to);
      if (run >= MinRun) {
        Run(from, run);
        from += run;
        continue;
      }
      // Stored bytes up to the next long run, the end, or a record's most.
      std::int64_t end = from + 1;
      while (end < to && end - from < MaxRecord && RunAt(end, to) < MinRun && end != EofOffset)
        ++end;
      Data(from, end);
      from = end;
    }
  }

 private:
  std::int64_t RunAt(std::int64_t from, std::int64_t to) const {
    std::int64_t n = 1;
    while (from + n < to && n < MaxRecord && At(from + n) == At(from)) ++n;
    return n;
  }
  std::uint8_t At(std::int64_t i) const { return target_[static_cast<std::size_t>(i)]; }
  void Data(std::int64_t from, std::int64_t to) {
    PutBig(out_, from, 3);
    PutBig(out_, to - from, 2);
    out_.insert(out_.end(), target_.begin() + from, target_.begin() + to);
  }
  void Run(std::int64_t from, std::int64_t length) {
    PutBig(out_, from, 3);
    PutBig(out_, 0, 2);
    PutBig(out_, length, 2);
    out_.push_back(At(from));
  }

  std::span<const std::uint8_t> target_;
  std::vector<std::uint8_t>& out_;
};

}  // namespace

std::optional<PatchFault> MakeIps(std::span<const std::uint8_t> source,
                                  std::span<const std::uint8_t> target,
                                  std::vector<std::uint8_t>& patch) {
  const auto size = static_cast<std::int64_t>(target.size());
  if (size > IpsAddressLimit)
    return PatchFault{"the modified image is larger than an IPS patch can reach (16 MiB)", 0};
  const auto sourceSize = static_cast<std::int64_t>(source.size());
  const auto differs = [&](std::int64_t i) {
    return i >= sourceSize ||
           source[static_cast<std::size_t>(i)] != target[static_cast<std::size_t>(i)];
  };
  std::vector<std::uint8_t> out = {'P', 'A', 'T', 'C', 'H'};
  Writer writer(target, out);
  for (std::int64_t i = 0; i < size;) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    // The changed stretch, with short unchanged gaps inside it.
    std::int64_t end = i + 1;
    for (;;) {
      while (end < size && differs(end)) ++end;
      std::int64_t gap = 0;
      while (end + gap < size && gap <= MaxGap && !differs(end + gap)) ++gap;
      if (end + gap >= size || gap > MaxGap) break;
      end += gap;
    }
    writer.Changed(i, end);
    i = end;
  }
  // A byte past the old end the target leaves as zero is still written: a patcher grows the
  // file only as far as a record reaches.
  out.insert(out.end(), {'E', 'O', 'F'});
  if (size < sourceSize) PutBig(out, size, 3);
  patch = std::move(out);
  return std::nullopt;
}

}  // namespace vornis
