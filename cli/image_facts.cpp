#include "cli/image_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cart/checksum.h"
#include "cart/interleave.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"

namespace vornis {
namespace {

const char* const ChangedReason = "changed while it was read";

}  // namespace

std::string ReadFactsFrom(int fd, const CartInfoRecord& info, ImageFacts& facts,
                          const HashPlan& plan, std::span<std::uint8_t> buffer, std::size_t have,
                          const SeenBytes& seen) {
  // One pass over the file feeds the header's bytes, the hashes and the cartridge checksum.
  const std::int64_t size = info.Identity.Size;
  const std::int64_t imageStart = info.HeaderSize;
  const std::int64_t headerAt = info.HeaderOffset;
  const std::int64_t headerEnd = headerAt + static_cast<std::int64_t>(facts.Header.size());
  std::int64_t headerSeen = 0;
  ImageHasher hasher(plan);
  CartChecksumSum sum(size - imageStart);
  // The hashes and the sum are of the plain image: an interleaved one is put in order first.
  PlainOrder plain(size - imageStart, info.Interleaved);
  const PlainOrder::Sink toSums = [&](std::span<const std::uint8_t> bytes) {
    hasher.Feed(bytes);
    sum.Add(bytes);
  };
  std::size_t n = std::min<std::size_t>(have, buffer.size());
  for (std::int64_t pos = 0; pos < size; pos += static_cast<std::int64_t>(n), n = 0) {
    if (n == 0) {
      // Never past the size the file had when it was looked at, so a file that grows since
      // is read as it was, and one cut short is told by a short read.
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(size - pos, static_cast<std::int64_t>(buffer.size())));
      const ssize_t got = ReadAt(fd, buffer.data(), want, pos);
      if (got < 0) return std::strerror(errno);
      if (static_cast<std::size_t>(got) < want) return ChangedReason;
      n = want;
    }
    n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), size - pos));
    const std::span<const std::uint8_t> chunk(buffer.data(), n);
    const std::int64_t end = pos + static_cast<std::int64_t>(n);
    if (seen) seen(pos, chunk);
    // The header's bytes, wherever the chunks cut them.
    if (const std::int64_t from = std::max(pos, headerAt), to = std::min(end, headerEnd);
        from < to) {
      std::memcpy(facts.Header.data() + (from - headerAt), chunk.data() + (from - pos),
                  static_cast<std::size_t>(to - from));
      headerSeen += to - from;
    }
    // The sums cover the image after any copier header; the whole file's hash, the header too.
    const auto skip =
        static_cast<std::size_t>(std::clamp<std::int64_t>(imageStart - pos, 0, end - pos));
    if (skip > 0 && plan.WholeFile) hasher.FeedHeader(chunk.first(skip));
    const auto data = chunk.subspan(skip);
    if (!data.empty()) plain.Feed(data, toSums);
  }
  if (headerSeen < static_cast<std::int64_t>(facts.Header.size())) return ChangedReason;
  facts.Hashes = hasher.Finish();
  facts.Crc32 = facts.Hashes.Image.Crc32;
  facts.ComputedChecksum = sum.Sum();
  facts.ChecksumValid =
      ChecksumAgrees(facts.Word(ChecksumAt), facts.Word(ComplementAt), facts.ComputedChecksum);
  return {};
}

std::string ReadImageFacts(const std::string& name, const CartInfoRecord& info, ImageFacts& facts,
                           const HashPlan& plan) {
  OpenedPath file = OpenPath(name, OpenAs::Reading);
  if (!file) return OpenErrorText(file);
  if (!file.IsRegular() || IdentityOf(file.Stat) != info.Identity) return ChangedReason;
  const UniqueFd fd = std::move(file.Fd);
  // Never larger than the file, and not cleared: every byte used is read first.
  const auto bufferSize = static_cast<std::size_t>(std::clamp<std::int64_t>(
      info.Identity.Size, 1, static_cast<std::int64_t>(ImageReadBufferSize)));
  const auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
  return ReadFactsFrom(fd.Get(), info, facts, plan, std::span(storage.get(), bufferSize), 0);
  // read only: closing loses nothing
}

}  // namespace vornis
