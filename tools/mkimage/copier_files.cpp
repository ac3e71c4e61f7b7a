#include "tools/mkimage/copier_files.h"

#include <algorithm>
#include <cstring>

namespace vornis::mkimage {
namespace {

constexpr std::int64_t Block = 32 * 1024;
constexpr std::int64_t Half = 4 << 20;

void PutBlocks(std::vector<std::uint8_t>& h, std::int64_t bytes) {
  const std::int64_t blocks = (bytes + 8191) / 8192;
  h[0] = static_cast<std::uint8_t>(blocks % 256);
  h[1] = static_cast<std::uint8_t>(blocks / 256 % 256);
}

bool Interleaves(const CopierRecipe& r) {
  return r.HiRom && (r.Kind == Copier::GameDoctor || r.Kind == Copier::SuperUfo);
}

void InterleavePart(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::int64_t n = static_cast<std::int64_t>(in.size()) / (2 * Block);
  for (std::int64_t f = 0; f < 2 * n; ++f) {
    const std::int64_t plainBlock = f < n ? 2 * f + 1 : 2 * (f - n);
    std::memcpy(out.data() + f * Block, in.data() + plainBlock * Block, Block);
  }
}

}  // namespace

std::vector<std::uint8_t> InterleaveBlocks(std::span<const std::uint8_t> plain) {
  std::vector<std::uint8_t> out(plain.size());
  const std::size_t first = std::min<std::size_t>(plain.size(), Half);
  InterleavePart(plain.first(first), std::span(out).first(first));
  if (plain.size() > first) InterleavePart(plain.subspan(first), std::span(out).subspan(first));
  return out;
}

std::vector<std::uint8_t> CopierHeaderOf(const CopierRecipe& r, std::int64_t dataBytes,
                                         std::int64_t imageBytes, bool more) {
  std::vector<std::uint8_t> h(512, 0);
  switch (r.Kind) {
    case Copier::SuperMagicom:
      PutBlocks(h, dataBytes);
      break;
    case Copier::SuperWildCard: {
      PutBlocks(h, dataBytes);
      const int sramBits = r.SramKbit == 0 ? 3 : r.SramKbit <= 16 ? 2 : r.SramKbit <= 64 ? 1 : 0;
      h[2] = static_cast<std::uint8_t>((more ? 0x40 : 0) | (r.HiRom ? 0x30 : 0) | sramBits << 2);
      h[8] = 0xAA;
      h[9] = 0xBB;
      h[10] = 0x04;
      break;
    }
    case Copier::ProFighter:
      PutBlocks(h, dataBytes);
      h[2] = more ? 0x40 : 0;
      h[3] = r.HiRom ? 0x80 : 0;
      if (r.Dsp) {
        h[4] = r.SramKbit > 0 ? 0xFD : 0x47;
        h[5] = r.SramKbit > 0 ? 0x82 : 0x83;
      } else if (r.SramKbit > 0) {
        h[4] = 0xDD;
        h[5] = r.HiRom ? 0x02 : 0x82;
      } else {
        h[4] = 0x77;
        h[5] = 0x83;
      }
      break;
    case Copier::GameDoctor: {
      std::memcpy(h.data(), "GAME DOCTOR SF 3", 16);
      h[16] = r.SramKbit == 0 ? 0x80 : r.SramKbit <= 16 ? 0x82 : r.SramKbit <= 64 ? 0x81 : 0x80;
      const std::int64_t pieces =
          std::clamp<std::int64_t>((imageBytes + (4 << 17) - 1) / (4 << 17), 1, 32);
      if (r.HiRom) {
        const std::int64_t upper = std::max<std::int64_t>(1, pieces / 2);
        const std::int64_t lower = std::max<std::int64_t>(1, pieces - upper);
        for (std::size_t i = 0; i < 4; ++i) {
          const auto k = static_cast<std::int64_t>(i);
          const auto hi = static_cast<std::uint8_t>(0x20 + k % upper);
          const auto lo = static_cast<std::uint8_t>(0x20 + upper + k % lower);
          for (std::size_t quarter = 0; quarter < 4; ++quarter) h[17 + quarter * 4 + i] = hi;
          h[33 + i] = lo;
          h[37 + i] = lo;
        }
      } else {
        for (std::size_t i = 0; i < 16; ++i)
          h[17 + i] = static_cast<std::uint8_t>(0x20 + static_cast<std::int64_t>(i % 8) % pieces);
      }
      break;
    }
    case Copier::SuperUfo:
      PutBlocks(h, dataBytes);
      h[2] = more ? 0x40 : 0;
      std::memcpy(h.data() + 8, "SUPERUFO", 8);
      h[16] = r.SramKbit > 0 ? 1 : 0;
      h[17] = static_cast<std::uint8_t>((imageBytes + 131071) / 131072);
      h[18] = r.HiRom ? 0 : 1;
      break;
  }
  return h;
}

std::vector<std::uint8_t> CopierFileOf(std::span<const std::uint8_t> plain,
                                       const CopierRecipe& recipe) {
  const auto size = static_cast<std::int64_t>(plain.size());
  std::vector<std::uint8_t> out = CopierHeaderOf(recipe, size, size);
  if (Interleaves(recipe)) {
    const std::vector<std::uint8_t> data = InterleaveBlocks(plain);
    out.insert(out.end(), data.begin(), data.end());
  } else {
    out.insert(out.end(), plain.begin(), plain.end());
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> CopierPartsOf(std::span<const std::uint8_t> plain,
                                                     const CopierRecipe& recipe,
                                                     std::int64_t partBytes) {
  const std::vector<std::uint8_t> data =
      Interleaves(recipe) ? InterleaveBlocks(plain)
                          : std::vector<std::uint8_t>(plain.begin(), plain.end());
  const auto size = static_cast<std::int64_t>(data.size());
  std::vector<std::vector<std::uint8_t>> parts;
  for (std::int64_t at = 0; at < size; at += partBytes) {
    const std::int64_t n = std::min(partBytes, size - at);
    std::vector<std::uint8_t> part = CopierHeaderOf(recipe, n, size, at + n < size);
    part.insert(part.end(), data.begin() + at, data.begin() + at + n);
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace vornis::mkimage
