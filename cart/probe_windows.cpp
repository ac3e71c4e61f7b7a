#include "cart/probe_windows.h"

#include <algorithm>
#include <cstring>

#include "cart/header_place.h"
#include "common/image_format.h"

namespace vornis {

ProbeWindows::ProbeWindows(std::int64_t size) : size_(size) {
  // Each header place is looked at with and without a copier header in front, and the
  // extended header lies just before it: one window from a little before the place to the end
  // of its block past a copier header covers all of them.
  constexpr auto Block = static_cast<std::int64_t>(HeaderBlockSize);
  constexpr std::int64_t Lead = 0x40;
  static_assert(Lead >= static_cast<std::int64_t>(ExtendedHeaderSize));
  constexpr std::int64_t Length = Lead + CopierHeaderSize + Block;
  // An interleaved ExHiROM image keeps its header at 0x407FC0 (cart/interleave.h).
  const std::int64_t starts[] = {0, LoRomHeaderAt - Lead, HiRomHeaderAt - Lead,
                                 ExHiRomMinImage + LoRomHeaderAt - Lead, ExHiRomHeaderAt - Lead};
  for (const std::int64_t start : starts) {
    const std::int64_t end = std::min(size_, start + Length);
    if (end <= start) break;
    windows_.push_back(Window{start, {}, end - start});
    neededEnd_ = end;
  }
}

void ProbeWindows::Feed(std::span<const std::uint8_t> bytes) {
  const std::int64_t from = fed_;
  const std::int64_t to = from + static_cast<std::int64_t>(bytes.size());
  fed_ = to;
  for (Window& w : windows_) {
    const std::int64_t have = w.Start + static_cast<std::int64_t>(w.Bytes.size());
    const std::int64_t until = std::min(w.Start + w.Length, to);
    if (have < from || have >= until) continue;
    const auto* first = bytes.data() + (have - from);
    w.Bytes.insert(w.Bytes.end(), first, first + (until - have));
  }
}

long ProbeWindows::ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const {
  for (const Window& w : windows_) {
    const std::int64_t end = w.Start + static_cast<std::int64_t>(w.Bytes.size());
    if (pos < w.Start || pos >= end) continue;
    const std::size_t got = std::min(n, static_cast<std::size_t>(end - pos));
    std::memcpy(buf, w.Bytes.data() + (pos - w.Start), got);
    return static_cast<long>(got);
  }
  return 0;
}

}  // namespace vornis
