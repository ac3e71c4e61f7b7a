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
#include "common/file_error.h"

namespace vornis {
namespace {

// The copier-header test sums file positions 17..32, whatever the layout.
constexpr std::int64_t HeaderSumStart = 17;
constexpr std::size_t HeaderSumCount = 16;

// Cartridge header positions, counted from the end of the copier header.
constexpr std::int64_t NameOffset = 0x7FC0;
constexpr std::int64_t TypeOffset = 0x7FD6;
constexpr std::size_t NameLength = 22;
// Name field, type, ROM size, RAM size, maker high, maker low, version: one read.
constexpr std::size_t HeaderBlockSize = static_cast<std::size_t>(TypeOffset - NameOffset) + 6;

// Numbers of the probe's call sites, the OOOO of "Runtime error NNN at 0002:OOOO.".
constexpr std::uint16_t SiteOpen = 0x0001;
constexpr std::uint16_t SiteStat = 0x0002;
constexpr std::uint16_t SiteReadSum = 0x0003;
constexpr std::uint16_t SiteReadHeader = 0x0004;
constexpr std::uint16_t SiteClose = 0x0005;

// A file error met on the way: the errno and the call site, for the caller to report.
struct Failure {
  int Err = 0;
  std::uint16_t Site = 0;
};

bool NotAnImage() {
  CartInfo.FormatName = "Not an image";
  CartInfo.Format = FormatNotAnImage;
  return false;
}

// The size code c stands for 2^(c+3) kilobits.
std::int32_t RomSizeMbitOfCode(std::uint8_t code) {
  code = std::min(code, MaxSizeCode);
  return code < 7 ? 0 : std::int32_t{1} << (code - 7);
}
std::int64_t RamSizeKbitOfCode(std::uint8_t code) {
  code = std::min(code, MaxSizeCode);
  return std::int64_t{1} << (code + 3);
}

// Opens name for reading without waiting on it: a FIFO or a device must never hang the probe,
// and no terminal device may become the controlling one. -1 when the name leads to nothing
// that can be opened as a file (gone, a socket, a device without a driver, a link loop).
int OpenForProbe(const std::string& name, Failure& failure) {
  for (;;) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    switch (errno) {
      case EINTR:
        continue;
      case ENOENT:
      case ENXIO:
      case ENODEV:
      case ELOOP:
        return -1;
      default: {
        // Only a file that could be an image is worth an error: a directory or a FIFO the
        // user may not open is simply not an image.
        const int err = errno;
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -1;
        failure = Failure{err, SiteOpen};
        return -1;
      }
    }
  }
}

// Reads up to n bytes at pos into buf; fewer only where the file ends, or on an error, which
// goes to failure.
std::size_t ReadAt(int fd, std::uint8_t* buf, std::size_t n, std::int64_t pos, std::uint16_t site,
                   Failure& failure) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(fd, buf + got, n - got, static_cast<off_t>(pos) + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      failure = Failure{errno, site};
      break;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// The image read from an open file, or nothing when it is not an image.
std::optional<CartInfoRecord> ReadImage(int fd, Failure& failure) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failure = Failure{errno, SiteStat};
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;

  CartInfoRecord info;
  info.Identity = IdentityOf(st);
  std::array<std::uint8_t, HeaderSumCount> sumBytes{};
  if (ReadAt(fd, sumBytes.data(), sumBytes.size(), HeaderSumStart, SiteReadSum, failure) <
      sumBytes.size())
    return std::nullopt;
  std::uint8_t sum = 0;
  for (const std::uint8_t b : sumBytes) sum = static_cast<std::uint8_t>(sum + b);
  if (sum == 0) {
    info.FormatName = "Super Magicom";
    info.Format = FormatSuperMagicom;
    info.DefaultTarget = FormatMultiGameDoctor;
    info.HeaderSize = CopierHeaderSize;
  } else {
    info.FormatName = "MGD/Binary";
    info.Format = FormatMultiGameDoctor;
    info.DefaultTarget = FormatSuperMagicom;
    info.HeaderSize = 0;
  }

  // A file that ends before the last header byte holds no cartridge header: not an image.
  std::array<std::uint8_t, HeaderBlockSize> header{};
  if (ReadAt(fd, header.data(), header.size(), info.HeaderSize + NameOffset, SiteReadHeader,
             failure) < header.size())
    return std::nullopt;

  // The name runs to its first zero byte; only its first 22 bytes are kept, so the bytes that
  // follow an unended field never matter.
  for (std::size_t i = 0; i < NameLength && header[i] != 0; ++i)
    info.RomName.Append(static_cast<char>(header[i]));

  info.HeaderOffset = info.HeaderSize + NameOffset;
  info.Mapping = CartMapping::LoROM;
  const std::uint8_t* field = header.data() + (TypeOffset - NameOffset);
  info.RomType = field[0];
  info.RomSizeMbit = RomSizeMbitOfCode(field[1]);
  info.RamSizeKbit = RamSizeKbitOfCode(field[2]);
  info.MakerId = static_cast<std::uint16_t>(field[3] << 8 | field[4]);
  info.MakerName = FindMaker(info.MakerId);
  info.Version = field[5];
  return info;
}

// The probe proper: false for a file that is not an image, and for a file error, which it
// leaves in failure.
bool Probe(const FileEntry& entry, Failure& failure) {
  // The parent entry and the empty directory's placeholder name no image; sizes come from the
  // listing, and an image is whole 512-byte units. None of these opens anything.
  if (entry.Name.starts_with("..") || IsNoFilesPlaceholder(entry)) return NotAnImage();
  if (entry.Size < 0 || entry.Size % CopierHeaderSize != 0) return NotAnImage();

  const int fd = OpenForProbe(entry.Name, failure);
  if (fd < 0) return NotAnImage();
  const std::optional<CartInfoRecord> image = ReadImage(fd, failure);
  // Linux closes the descriptor even when close is interrupted, and nothing was written.
  if (::close(fd) != 0 && errno != EINTR && failure.Err == 0) failure = Failure{errno, SiteClose};
  if (!image || failure.Err != 0) return NotAnImage();
  CartInfo = *image;
  return true;
}

}  // namespace

bool ProbeImage(FileEntry entry) {
  Failure failure;
  const bool image = Probe(entry, failure);
  if (failure.Err != 0) RaiseErrno(failure.Err, CallSite{SiteProbe, failure.Site});
  return image;
}

bool ProbeImage(FileEntry entry, int& fileError) {
  Failure failure;
  const bool image = Probe(entry, failure);
  fileError = failure.Err;
  return image;
}

}  // namespace vornis
