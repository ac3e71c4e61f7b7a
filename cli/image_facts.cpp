#include "cli/image_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "cart/checksum.h"
#include "common/read_at.h"

namespace vornis {
namespace {

// The image is streamed through one buffer of this size, never held whole.
constexpr std::size_t ReadBufferSize = 1 << 16;

const char* const ChangedReason = "changed while it was read";

std::string ReadFacts(int fd, const CartInfoRecord& info, ImageFacts& facts) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode) || IdentityOf(st) != info.Identity) return ChangedReason;

  const ssize_t header = ReadAt(fd, facts.Header.data(), facts.Header.size(), info.HeaderOffset);
  if (header < 0) return std::strerror(errno);
  if (static_cast<std::size_t>(header) < facts.Header.size()) return ChangedReason;

  // One pass over the image feeds both the CRC-32 and the cartridge checksum.
  std::vector<std::uint8_t> buffer(ReadBufferSize);
  uLong crc = ::crc32(0L, Z_NULL, 0);
  const std::int64_t end = info.Identity.Size;
  CartChecksumSum sum(end - info.HeaderSize);
  for (std::int64_t pos = info.HeaderSize; pos < end;) {
    const ssize_t n = ReadAt(fd, buffer.data(), buffer.size(), pos);
    if (n < 0) return std::strerror(errno);
    if (n == 0) return ChangedReason;  // cut short since the probe
    crc = ::crc32(crc, buffer.data(), static_cast<uInt>(n));
    sum.Add(std::span(buffer).first(static_cast<std::size_t>(n)));
    pos += n;
  }
  facts.Crc32 = static_cast<std::uint32_t>(crc);
  facts.ComputedChecksum = sum.Sum();
  const std::uint16_t stored = facts.Word(ChecksumAt);
  facts.ChecksumValid = stored == facts.ComputedChecksum &&
                        static_cast<std::uint16_t>(stored ^ facts.Word(ComplementAt)) == 0xFFFF;
  return {};
}

}  // namespace

const char* MappingName(CartMapping m) {
  switch (m) {
    case CartMapping::HiROM:
      return "HiROM";
    case CartMapping::ExHiROM:
      return "ExHiROM";
    default:
      return "LoROM";
  }
}

std::string ReadImageFacts(const std::string& name, const CartInfoRecord& info, ImageFacts& facts) {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::strerror(errno);
  std::string reason = ReadFacts(fd, info, facts);
  ::close(fd);  // read only: nothing to lose
  return reason;
}

}  // namespace vornis
