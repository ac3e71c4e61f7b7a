#include "cli/image_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include "cart/checksum.h"
#include "common/posix_io.h"
#include "common/read_at.h"

namespace vornis {
namespace {

// The image is streamed through one buffer of this size, never held whole.
constexpr std::size_t ReadBufferSize = 1 << 16;

const char* const ChangedReason = "changed while it was read";

std::string ReadFacts(int fd, const CartInfoRecord& info, ImageFacts& facts, const HashPlan& plan) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode) || IdentityOf(st) != info.Identity) return ChangedReason;

  const ssize_t header = ReadAt(fd, facts.Header.data(), facts.Header.size(), info.HeaderOffset);
  if (header < 0) return std::strerror(errno);
  if (static_cast<std::size_t>(header) < facts.Header.size()) return ChangedReason;

  // One pass over the image feeds both the hashes and the cartridge checksum.
  // Never larger than the file, and not cleared: every byte used is read first.
  const auto bufferSize = static_cast<std::size_t>(
      std::clamp<std::int64_t>(info.Identity.Size, 1, static_cast<std::int64_t>(ReadBufferSize)));
  const auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
  const std::span<std::uint8_t> buffer(storage.get(), bufferSize);
  ImageHasher hasher(plan);
  if (plan.WholeFile && info.HeaderSize > 0) {
    const auto size = static_cast<std::size_t>(info.HeaderSize);
    const ssize_t n = ReadAt(fd, buffer.data(), size, 0);
    if (n < 0) return std::strerror(errno);
    if (static_cast<std::size_t>(n) < size) return ChangedReason;
    hasher.FeedHeader(buffer.first(size));
  }
  const std::int64_t end = info.Identity.Size;
  CartChecksumSum sum(end - info.HeaderSize);
  for (std::int64_t pos = info.HeaderSize; pos < end;) {
    const ssize_t n = ReadAt(fd, buffer.data(), buffer.size(), pos);
    if (n < 0) return std::strerror(errno);
    if (n == 0) return ChangedReason;  // cut short since the probe
    const auto chunk = buffer.first(static_cast<std::size_t>(n));
    hasher.Feed(chunk);
    sum.Add(chunk);
    pos += n;
  }
  facts.Hashes = hasher.Finish();
  facts.Crc32 = facts.Hashes.Image.Crc32;
  facts.ComputedChecksum = sum.Sum();
  facts.ChecksumValid =
      ChecksumAgrees(facts.Word(ChecksumAt), facts.Word(ComplementAt), facts.ComputedChecksum);
  return {};
}

}  // namespace

std::string ReadImageFacts(const std::string& name, const CartInfoRecord& info, ImageFacts& facts,
                           const HashPlan& plan) {
  UniqueFd fd;
  do {
    fd.Reset(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  } while (!fd && errno == EINTR);
  if (!fd) return std::strerror(errno);
  return ReadFacts(fd.Get(), info, facts, plan);  // read only: closing loses nothing
}

}  // namespace vornis
