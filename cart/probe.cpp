#include "cart/probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cart/cart_info.h"
#include "cart/cart_kind.h"
#include "cart/copier_layout.h"
#include "cart/header_place.h"
#include "cart/interleave.h"
#include "cart/probe_source.h"
#include "common/file_identity.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"

namespace vornis {
namespace {

// The copier-header test sums file positions 17..32, whatever the layout.
constexpr std::int64_t HeaderSumStart = 17;
constexpr std::size_t HeaderSumCount = 16;
// Every copier file is 512 bytes over whole kilobytes; a headerless image is whole kilobytes.
constexpr std::int64_t CopierSizeUnit = 1024;

// The design's fields, counted from the start of the header: the name, then type, ROM size,
// RAM size, maker high, maker low and version. A file must hold them all to be an image.
constexpr std::size_t TypeAt = 0x16;
constexpr std::int64_t DesignedFieldsEnd = 0x1C;

// Numbers of the probe's call sites, the OOOO of "Runtime error NNN at 0002:OOOO.".
constexpr std::uint16_t SiteOpen = 0x0001;
// 0x0002 was a stat of the open file, no longer made; the numbers are never given again.
constexpr std::uint16_t SiteReadSum = 0x0003;
constexpr std::uint16_t SiteReadHeader = 0x0004;
constexpr std::uint16_t SiteClose = 0x0005;
constexpr std::uint16_t SiteStatName = 0x0006;

// A file error met on the way: the errno and the call site, for the caller to report.
struct Failure {
  int Err = 0;
  std::uint16_t Site = 0;
};

// The size code c stands for 2^(c+3) kilobits.
std::int32_t RomSizeMbitOfCode(std::uint8_t code) {
  code = std::min(code, MaxSizeCode);
  return code < 7 ? 0 : std::int32_t{1} << (code - 7);
}
std::int64_t RamSizeKbitOfCode(std::uint8_t code) {
  code = std::min(code, MaxSizeCode);
  return std::int64_t{1} << (code + 3);
}

// An open file and the size the probe decided on: no read goes past it, so a file that
// reports less than it yields (procfs) is read only as far as it admits.
class FileSource : public ProbeSource {
 public:
  FileSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  std::int64_t Size() const override { return size_; }
  long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const override {
    return static_cast<long>(vornis::ReadAt(fd_, buf, n, pos));
  }

 private:
  int fd_;
  std::int64_t size_;
};

// The source being probed and where its first error goes.
struct OpenImage {
  const ProbeSource& Source;
  Failure* Error = nullptr;
};

// Reads up to n bytes at pos into buf; fewer only where the image ends, or on an error, which
// goes to the image's failure.
std::size_t ReadWithin(const OpenImage& file, std::uint8_t* buf, std::size_t n, std::int64_t pos,
                       std::uint16_t site) {
  const std::int64_t size = file.Source.Size();
  if (pos >= size) return 0;
  n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), size - pos));
  const long got = file.Source.ReadAt(buf, n, pos);
  if (got < 0) {
    *file.Error = Failure{errno, site};
    return 0;
  }
  return static_cast<std::size_t>(got);
}

// The header block at pos, or nothing when the file does not hold it whole.
std::optional<HeaderBlock> ReadBlock(const OpenImage& file, std::int64_t pos) {
  HeaderBlock b{};
  if (pos + static_cast<std::int64_t>(b.size()) > file.Source.Size()) return std::nullopt;
  if (ReadWithin(file, b.data(), b.size(), pos, SiteReadHeader) < b.size()) return std::nullopt;
  return b;
}

// The image read from an open file, or nothing when it is not an image. listedSize is the
// listing's, which the design's size tests use.
std::optional<CartInfoRecord> ReadImage(const OpenImage& file, std::int64_t listedSize) {
  CartInfoRecord info;
  std::array<std::uint8_t, HeaderSumCount> sumBytes{};
  if (ReadWithin(file, sumBytes.data(), sumBytes.size(), HeaderSumStart, SiteReadSum) <
      sumBytes.size())
    return std::nullopt;
  std::uint8_t sum = 0;
  for (const std::uint8_t b : sumBytes) sum = static_cast<std::uint8_t>(sum + b);
  // The copier header, when there is one, says which copier wrote it (cart/copier_layout.h).
  CopierHeader first{};
  const std::size_t haveFirst = ReadWithin(file, first.data(), first.size(), 0, SiteReadSum);
  if (file.Error->Err != 0) return std::nullopt;
  // A zero sum alone is no proof: many headerless images (HiROM above all, whose first bank
  // is often empty) have zeros there. Only a file 512 bytes over whole kilobytes has a header.
  const bool headerPossible =
      listedSize % CopierSizeUnit == CopierHeaderSize && haveFirst == first.size();
  info.Layout = TellCopierLayout(first, sum == 0, headerPossible);
  const CopierLayoutRow& row = LayoutRow(info.Layout);
  info.FormatName = row.Name;
  if (row.HeaderSize > 0) {
    info.Format = FormatSuperMagicom;
    info.DefaultTarget = FormatMultiGameDoctor;
    info.HeaderSize = static_cast<std::int16_t>(row.HeaderSize);
    info.CopierSays = ReadCopierHeader(info.Layout, first);
  } else {
    info.Format = FormatMultiGameDoctor;
    info.DefaultTarget = FormatSuperMagicom;
    info.HeaderSize = 0;
  }

  // A file that ends before the design's last field holds no cartridge header: not an image.
  // The rest of the block at 0x7FC0 only helps to judge the place, so it may be missing.
  const std::int64_t base = info.HeaderSize;
  const std::int64_t data = file.Source.Size() - base;
  HeaderBlock lo{};
  if (ReadWithin(file, lo.data(), lo.size(), base + LoRomHeaderAt, SiteReadHeader) <
      static_cast<std::size_t>(DesignedFieldsEnd))
    return std::nullopt;
  const std::optional<HeaderBlock> hi = ReadBlock(file, base + HiRomHeaderAt);
  std::optional<HeaderBlock> exHi, exLo;
  if (data > ExHiRomMinImage) {
    exHi = ReadBlock(file, base + ExHiRomHeaderAt);
    exLo = ReadBlock(file, base + ExHiRomMinImage + LoRomHeaderAt);
  }
  // An interleaved image keeps its header in its first block (cart/interleave.h).
  const std::optional<CartMapping> interleaved =
      CanInterleave(data) ? InterleavedHeaderPlace(lo, hi ? &*hi : nullptr, exLo ? &*exLo : nullptr,
                                                   exHi ? &*exHi : nullptr)
                          : std::nullopt;
  const HeaderBlock* chosen = &lo;
  if (interleaved) {
    info.Interleaved = true;
    info.Mapping = *interleaved;
    info.HeaderOffset = base + LoRomHeaderAt;
    if (*interleaved == CartMapping::ExHiROM) {
      info.HeaderOffset += ExHiRomMinImage;
      chosen = &*exLo;
    }
  } else {
    info.Mapping = ChooseHeaderPlace(lo, hi ? &*hi : nullptr, exHi ? &*exHi : nullptr);
    info.HeaderOffset = base + HeaderPlaceOf(info.Mapping);
    chosen = info.Mapping == CartMapping::HiROM     ? &*hi
             : info.Mapping == CartMapping::ExHiROM ? &*exHi
                                                    : &lo;
    // A copier that stores HiROM images interleaved says HiROM, and neither reading finds a
    // header that vouches for it: the order cannot be told, and is not guessed.
    const bool saysHiRom = info.CopierSays.HiRom.value_or(false);
    info.InterleaveUnclear =
        saysHiRom && row.InterleavesHiRom && !VouchesFor(info.Mapping, *chosen);
  }
  const HeaderBlock& header = *chosen;

  // Kinds with a header of their own: a Sufami Turbo image by its first bytes, a Satellaview
  // pack where no cartridge header vouches for its place.
  std::array<std::uint8_t, 32> start{};
  std::optional<CartKindFacts> kind;
  if (ReadWithin(file, start.data(), start.size(), base, SiteReadHeader) == start.size())
    kind = SufamiTurboOf(start.data());
  if (!kind && !interleaved && !VouchesFor(info.Mapping, header)) {
    kind = SatellaviewOf(lo, CartMapping::LoROM);
    if (!kind && hi) kind = SatellaviewOf(*hi, CartMapping::HiROM);
  }
  if (kind) {
    info.KindCode = static_cast<std::uint8_t>(kind->Kind);
    info.KindTitle = kind->Title;
    info.KindMonth = kind->Month;
    info.KindDay = kind->Day;
  }

  // The extended header lies just before the header, so the file holds it whenever it holds
  // the header.
  if (ReadWithin(file, info.HeaderBytes.data(), ExtendedHeaderSize,
                 info.HeaderOffset - static_cast<std::int64_t>(ExtendedHeaderSize),
                 SiteReadHeader) < ExtendedHeaderSize)
    return std::nullopt;
  std::copy_n(header.begin(), HeaderFieldsSize, info.HeaderBytes.begin() + ExtendedHeaderSize);

  // The name is the 21-byte title field, up to its first zero byte: the byte after it is the
  // map mode, never a part of the name.
  for (std::size_t i = 0; i < TitleLength && header[i] != 0; ++i)
    info.RomName.Append(static_cast<char>(header[i]));

  const std::uint8_t* field = header.data() + TypeAt;
  info.RomType = field[0];
  info.RomSizeMbit = RomSizeMbitOfCode(field[1]);
  info.RamSizeKbit = RamSizeKbitOfCode(field[2]);
  info.MakerId = static_cast<std::uint16_t>(field[3] << 8 | field[4]);
  info.MakerName = FindMaker(info.MakerId);
  info.Version = field[5];
  return info;
}

// The probe proper: nothing for a file that is not an image, and for a file error, which it
// leaves in failure.
std::optional<CartInfoRecord> Probe(const FileEntry& entry, Failure& failure) {
  // The parent entry and the empty directory's placeholder name no image; sizes come from the
  // listing, and an image is whole 512-byte units. None of these opens anything. Other names
  // that begin with ".." are files like any other.
  if (entry.Name == ".." || IsNoFilesPlaceholder(entry)) return std::nullopt;
  if (entry.Size < 0 || entry.Size % CopierHeaderSize != 0) return std::nullopt;

  // Only a regular file is opened: opening a device can act on it (a serial line's signals),
  // and opening and closing a FIFO kills the process writing into it. One too short for the
  // design's fields is not an image either, and is not read. Every link on the way is judged
  // (OpenPath): another user's link in that user's folder is not read through, as the
  // converter would not copy it.
  OpenedPath opened =
      OpenPath(entry.Name, OpenAs::Reading, AT_FDCWD, LoRomHeaderAt + DesignedFieldsEnd);
  if (!opened) {
    // A name that leads nowhere (gone, a link loop, a part that is no directory), or a
    // refused link, is simply not an image; so is a file that became something else.
    switch (opened.Errno) {
      case ENOENT:
      case ENOTDIR:
      case ELOOP:
      case ENAMETOOLONG:
      case ENXIO:
      case ENODEV:
        break;
      default:
        // A descriptor the process or the system cannot spare fails the walk's first open, but
        // it is the open that failed, as a look by name would have found the file: the site
        // users have always been told for it.
        if (!opened.ForeignLink)
          failure = Failure{opened.Errno,
                            opened.AtOpen || opened.Errno == EMFILE || opened.Errno == ENFILE
                                ? SiteOpen
                                : SiteStatName};
    }
    return std::nullopt;
  }
  if (!opened.IsOpenForReading()) return std::nullopt;
  UniqueFd fd = std::move(opened.Fd);
  std::optional<CartInfoRecord> image;
  {
    const FileSource source(fd.Get(), static_cast<std::int64_t>(opened.Stat.st_size));
    image = ReadImage(OpenImage{source, &failure}, entry.Size);
    if (image) image->Identity = IdentityOf(opened.Stat);
  }
  // Linux closes the descriptor even when close is interrupted, and nothing was written.
  if (const int err = fd.Close(); err != 0 && failure.Err == 0) failure = Failure{err, SiteClose};
  if (failure.Err != 0) return std::nullopt;
  return image;
}

}  // namespace

void ProbeResult::StoreIn(CartInfoRecord& kept) const {
  if (IsImage()) {
    kept = Info;
    return;
  }
  kept.FormatName = Info.FormatName;
  kept.Format = Info.Format;
}

std::optional<CartInfoRecord> ProbeSourceImage(const ProbeSource& source, int& fileError) {
  fileError = 0;
  // The size rules of a file, the listed size being the source's own.
  const std::int64_t size = source.Size();
  if (size < LoRomHeaderAt + DesignedFieldsEnd || size % CopierHeaderSize != 0) return std::nullopt;
  Failure failure;
  std::optional<CartInfoRecord> image = ReadImage(OpenImage{source, &failure}, size);
  fileError = failure.Err;
  if (failure.Err != 0) return std::nullopt;
  return image;
}

ProbeResult ProbeOpenFile(int fd, const struct stat& st) {
  ProbeResult result;
  result.Info.FormatName = "Not an image";
  result.Info.Format = FormatNotAnImage;
  const auto size = static_cast<std::int64_t>(st.st_size);
  if (!S_ISREG(st.st_mode) || size < LoRomHeaderAt + DesignedFieldsEnd ||
      size % CopierHeaderSize != 0)
    return result;
  Failure failure;
  const FileSource source(fd, size);
  std::optional<CartInfoRecord> image = ReadImage(OpenImage{source, &failure}, size);
  if (failure.Err != 0) {
    result.Outcome = ProbeOutcome::FileError;
    result.Errno = failure.Err;
    result.Site = failure.Site;
  } else if (image) {
    result.Outcome = ProbeOutcome::Image;
    result.Info = *image;
    result.Info.Identity = IdentityOf(st);
  }
  return result;
}

ProbeResult ProbeImage(FileEntry entry) {
  ProbeResult result;
  Failure failure;
  if (std::optional<CartInfoRecord> image = Probe(entry, failure)) {
    result.Outcome = ProbeOutcome::Image;
    result.Info = *image;
    return result;
  }
  result.Info.FormatName = "Not an image";
  result.Info.Format = FormatNotAnImage;
  if (failure.Err != 0) {
    result.Outcome = ProbeOutcome::FileError;
    result.Errno = failure.Err;
    result.Site = failure.Site;
  }
  return result;
}

}  // namespace vornis
