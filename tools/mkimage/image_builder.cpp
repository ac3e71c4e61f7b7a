#include "tools/mkimage/image_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "common/posix_io.h"

namespace vornis::mkimage {
namespace {

// The builder's own idea of the cartridge header, written down apart from the program's so that
// a test compares two readings of it: where each mapping keeps it in the image, its size, and
// positions counted from its start.
constexpr std::int64_t LoRomPlace = 0x7FC0;
constexpr std::int64_t HiRomPlace = 0xFFC0;
constexpr std::int64_t ExHiRomPlace = 0x40FFC0;
constexpr std::int64_t HeaderBytes = 64;
constexpr std::int64_t NameEnd = 0x16;  // one past the last name byte the design reads
constexpr std::int64_t MapModeOffset = 0x15;
constexpr std::int64_t TypeOffset = 0x16;
constexpr std::int64_t ComplementOffset = 0x1C;
constexpr std::int64_t ChecksumOffset = 0x1E;
constexpr std::int64_t ResetVectorOffset = 0x3C;
constexpr std::int64_t SparseHead = 1024;
constexpr std::int64_t FirstBank = 0x8000;  // a sparse image still has its first bytes written

std::uint8_t Pattern(std::int64_t pos) {
  // Position-dependent and never all-zero over any 16 bytes.
  return static_cast<std::uint8_t>((pos * 131 + (pos >> 8) * 7 + 1) & 0xFF);
}

// The ROM size a code stands for, as the probe reads it: codes above 27 count as 27.
constexpr std::uint8_t MaxSizeCode = 27;
int RomMbit(std::uint8_t code) {
  code = std::min(code, MaxSizeCode);
  return code < 7 ? 0 : 1 << (code - 7);
}

// Whether the headerless pattern alone would sum bytes 17..32 to 0; then byte 17 is nudged.
bool PatternSumsToZero() {
  unsigned sum = 0;
  for (std::int64_t p = 17; p <= 32; ++p) sum += Pattern(p);
  return (sum & 0xFF) == 0;
}

}  // namespace

std::int64_t HeaderPosition(const ImageRecipe& recipe) {
  const std::int64_t base = recipe.CopierHeader ? 512 : 0;
  if (!recipe.Layout) return base + LoRomPlace;
  switch (recipe.Layout->Mapping) {
    case CartMapping::HiROM:
      return base + HiRomPlace;
    case CartMapping::ExHiROM:
      return base + ExHiRomPlace;
    case CartMapping::LoROM:
      break;
  }
  return base + LoRomPlace;
}

// The address a console reading size bytes of ROM finds at addr (below the next power of two):
// past the end, the highest set bit of the address is dropped, and where the ROM reaches past
// that bit the search goes on inside the part above it, until the address lies in the ROM.
std::uint64_t MirroredAddress(std::uint64_t addr, std::uint64_t size) {
  std::uint64_t base = 0;
  std::uint64_t mask = std::uint64_t{1} << 62;
  while (addr >= size) {
    while ((addr & mask) == 0) mask >>= 1;
    addr -= mask;
    if (size > mask) {
      size -= mask;
      base += mask;
    }
    mask >>= 1;
  }
  return base + addr;
}

std::uint16_t MirroredChecksum(std::span<const std::uint8_t> image) {
  if (image.empty()) return 0;
  std::uint64_t fill = 1;
  while (fill < image.size()) fill <<= 1;
  std::uint16_t sum = 0;
  for (std::uint64_t addr = 0; addr < fill; ++addr)
    sum = static_cast<std::uint16_t>(sum + image[MirroredAddress(addr, image.size())]);
  return sum;
}

std::uint8_t ImageByte(const ImageRecipe& recipe, std::int64_t pos) {
  const std::int64_t base = recipe.CopierHeader ? 512 : 0;
  if (pos >= 17 && pos <= 32 && recipe.HeaderSumBytes)
    return (*recipe.HeaderSumBytes)[static_cast<std::size_t>(pos - 17)];
  if (recipe.CopierHeader && pos < 512) {
    // Bytes 0-1: the image data after the header in 8 KiB blocks, rounded up, little endian,
    // as a copier writes it and as the converter does.
    const std::int64_t blocks = (std::max<std::int64_t>(recipe.Size - 512, 0) + 8191) / 8192;
    if (pos == 0) return static_cast<std::uint8_t>(blocks & 0xFF);
    if (pos == 1) return static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
    return 0;
  }
  const std::int64_t rel = pos - HeaderPosition(recipe);
  if (recipe.ExtendedHeader && rel < 0 && rel >= -16)
    return (*recipe.ExtendedHeader)[static_cast<std::size_t>(rel + 16)];
  if (recipe.Layout) {
    const CartLayout& l = *recipe.Layout;
    auto low = [](std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFF); };
    auto high = [](std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); };
    switch (rel) {
      case MapModeOffset:
        return l.MapMode;
      case ComplementOffset:
        return low(l.Complement);
      case ComplementOffset + 1:
        return high(l.Complement);
      case ChecksumOffset:
        return low(l.Checksum);
      case ChecksumOffset + 1:
        return high(l.Checksum);
      case ResetVectorOffset:
        return low(l.ResetVector);
      case ResetVectorOffset + 1:
        return high(l.ResetVector);
      default:
        break;
    }
  }
  if (rel >= 0 && rel < NameEnd) {
    const auto i = static_cast<std::size_t>(rel);
    return i < recipe.Name.size() ? static_cast<std::uint8_t>(recipe.Name[i]) : recipe.NameFill;
  }
  switch (rel) {
    case TypeOffset:
      return recipe.RomType;
    case TypeOffset + 1:
      return recipe.RomSizeCode;
    case TypeOffset + 2:
      return recipe.RamSizeCode;
    case TypeOffset + 3:
      return recipe.MakerHigh;
    case TypeOffset + 4:
      return recipe.MakerLow;
    case TypeOffset + 5:
      return recipe.Version;
    default:
      break;
  }
  if (recipe.Sparse && pos >= SparseHead) return 0;
  if (recipe.Layout && recipe.Layout->ZeroFirstBank && pos - base < FirstBank) return 0;
  std::uint8_t b = Pattern(pos);
  if (!recipe.CopierHeader && pos == 17 && PatternSumsToZero())
    b = static_cast<std::uint8_t>(b + 1);
  return b;
}

std::vector<std::uint8_t> ImageBytes(const ImageRecipe& recipe) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max<std::int64_t>(0, recipe.Size)));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = ImageByte(recipe, static_cast<std::int64_t>(i));
  return out;
}

bool WriteImage(const std::string& path, const ImageRecipe& recipe) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, static_cast<off_t>(recipe.Size)) == 0;
  std::vector<std::uint8_t> block(1 << 16);
  auto writeRange = [&](std::int64_t from, std::int64_t to) {
    from = std::max<std::int64_t>(0, from);
    to = std::min(to, recipe.Size);
    for (std::int64_t p = from; ok && p < to;) {
      const std::int64_t n =
          std::min<std::int64_t>(to - p, static_cast<std::int64_t>(block.size()));
      for (std::int64_t i = 0; i < n; ++i)
        block[static_cast<std::size_t>(i)] = ImageByte(recipe, p + i);
      ok = WriteAllAt(fd, block.data(), static_cast<std::size_t>(n), p) == 0;
      p += n;
    }
  };
  if (recipe.Sparse) {
    writeRange(0, SparseHead);
    const std::int64_t header = HeaderPosition(recipe);
    writeRange(header - 16, header + HeaderBytes);
  } else {
    writeRange(0, recipe.Size);
  }
  const int saved = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok && errno == 0) errno = saved;
  return ok;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAllAt(fd, bytes.data(), bytes.size(), 0) == 0;
  return ::close(fd) == 0 && ok;
}

std::array<std::uint8_t, 16> ExtendedHeaderOf(const std::string& maker, const std::string& game,
                                              std::uint8_t expansionRam, std::uint8_t subtype) {
  std::array<std::uint8_t, 16> b{};
  for (std::size_t i = 0; i < 2 && i < maker.size(); ++i)
    b[i] = static_cast<std::uint8_t>(maker[i]);
  for (std::size_t i = 0; i < 4 && i < game.size(); ++i)
    b[2 + i] = static_cast<std::uint8_t>(game[i]);
  b[13] = expansionRam;
  b[15] = subtype;
  return b;
}

ImageRecipe ImageOfMbit(int mbit, bool copierHeader) {
  ImageRecipe s;
  s.CopierHeader = copierHeader;
  s.Size = static_cast<std::int64_t>(mbit) * 131072 + (copierHeader ? 512 : 0);
  std::uint8_t code = 7;
  while (code < MaxSizeCode && RomMbit(code) < mbit) ++code;
  s.RomSizeCode = code;
  return s;
}

std::uint8_t MapModeOf(CartMapping mapping) {
  switch (mapping) {
    case CartMapping::HiROM:
      return 0x21;
    case CartMapping::ExHiROM:
      return 0x25;
    case CartMapping::LoROM:
      break;
  }
  return 0x20;
}

ImageRecipe WithTrueChecksum(ImageRecipe recipe) {
  if (!recipe.Layout) return recipe;
  // Any pair that sums to 0xFFFF adds the same to the sum, so the sum with a placeholder pair
  // is the sum with the true one.
  recipe.Layout->Checksum = 0x0000;
  recipe.Layout->Complement = 0xFFFF;
  const std::vector<std::uint8_t> bytes = ImageBytes(recipe);
  const std::size_t base = recipe.CopierHeader ? 512 : 0;
  const std::span<const std::uint8_t> image =
      bytes.size() > base ? std::span(bytes).subspan(base) : std::span<const std::uint8_t>();
  const std::uint16_t sum = MirroredChecksum(image);
  recipe.Layout->Checksum = sum;
  recipe.Layout->Complement = static_cast<std::uint16_t>(~sum);
  return recipe;
}

ImageRecipe RealImage(CartMapping mapping, int mbit, bool copierHeader) {
  ImageRecipe r = ImageOfMbit(mbit, copierHeader);
  CartLayout layout;
  layout.Mapping = mapping;
  layout.MapMode = MapModeOf(mapping);
  layout.ZeroFirstBank = mapping != CartMapping::LoROM;
  r.Layout = layout;
  return WithTrueChecksum(r);
}

}  // namespace vornis::mkimage
