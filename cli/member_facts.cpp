#include "cli/member_facts.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "cart/checksum.h"
#include "cart/interleave.h"

namespace vornis {

std::string ReadMemberFacts(ByteStream& reader, const ArchiveMember& member,
                            const CartInfoRecord& info, ImageFacts& facts, const HashPlan& plan) {
  std::vector<std::uint8_t> buffer(1 << 16);
  ImageHasher hasher(plan);
  CartChecksumSum sum(member.Size - info.HeaderSize);
  // The hashes and the sum are of the plain image: an interleaved one is put in order first.
  PlainOrder plain(member.Size - info.HeaderSize, info.Interleaved);
  const PlainOrder::Sink toSums = [&](std::span<const std::uint8_t> bytes) {
    hasher.Feed(bytes);
    sum.Add(bytes);
  };
  const auto headerAt = info.HeaderOffset;
  const auto headerEnd = headerAt + static_cast<std::int64_t>(facts.Header.size());
  std::int64_t pos = 0;
  for (;;) {
    const long n = reader.Read(buffer.data(), buffer.size());
    if (n < 0) return reader.Error();
    if (n == 0) break;
    const std::int64_t end = pos + n;
    // The header's bytes, wherever the pieces cut them.
    const std::int64_t from = std::max(pos, headerAt), to = std::min(end, headerEnd);
    if (from < to)
      std::memcpy(facts.Header.data() + (from - headerAt), buffer.data() + (from - pos),
                  static_cast<std::size_t>(to - from));
    // The sums cover the image after any copier header; the whole file's hash, the header too.
    const std::int64_t skip = std::clamp<std::int64_t>(info.HeaderSize - pos, 0, n);
    const auto chunk = std::span(buffer).first(static_cast<std::size_t>(n));
    if (skip > 0 && plan.WholeFile) hasher.FeedHeader(chunk.first(static_cast<std::size_t>(skip)));
    const auto data = chunk.subspan(static_cast<std::size_t>(skip));
    plain.Feed(data, toSums);
    pos = end;
  }
  facts.Hashes = hasher.Finish();
  facts.Crc32 = facts.Hashes.Image.Crc32;
  facts.ComputedChecksum = sum.Sum();
  facts.ChecksumValid =
      ChecksumAgrees(facts.Word(ChecksumAt), facts.Word(ComplementAt), facts.ComputedChecksum);
  return {};
}

}  // namespace vornis
