#include "shell/image_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "archive/member_reader.h"
#include "cart/checksum.h"
#include "cart/interleave.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"

namespace vornis {
namespace {

// One buffer, whatever the image's size; a chunk between two looks at the keys.
constexpr std::size_t ChunkSize = 1 << 20;

const char* const ChangedReason = "changed while it was read";

DigestResult Failed(std::string why) {
  DigestResult r;
  r.Error = std::move(why);
  return r;
}

DigestResult Stopped() {
  DigestResult r;
  r.Outcome = DigestOutcome::Stopped;
  return r;
}

DigestResult Done(ImageHasher& hasher, const CartChecksumSum& sum) {
  DigestResult r;
  r.Outcome = DigestOutcome::Read;
  r.Digest.Hashes = hasher.Finish();
  r.Digest.ComputedChecksum = sum.Sum();
  return r;
}

DigestResult Read(int fd, const CartInfoRecord& info, const HashPlan& plan,
                  const DigestProgress& progress) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(std::strerror(errno));
  if (!S_ISREG(st.st_mode) || IdentityOf(st) != info.Identity) return Failed(ChangedReason);

  std::vector<std::uint8_t> buffer(ChunkSize);
  ImageHasher hasher(plan);
  if (plan.WholeFile && info.HeaderSize > 0) {
    const auto size = static_cast<std::size_t>(info.HeaderSize);
    const ssize_t n = ReadAt(fd, buffer.data(), size, 0);
    if (n < 0) return Failed(std::strerror(errno));
    if (static_cast<std::size_t>(n) < size) return Failed(ChangedReason);
    hasher.FeedHeader(std::span(buffer).first(size));
  }
  const std::int64_t total = info.Identity.Size - info.HeaderSize;
  CartChecksumSum sum(total);
  // The hashes and the sum are of the plain image: an interleaved one is put in order first.
  PlainOrder plain(total, info.Interleaved);
  const PlainOrder::Sink toSums = [&](std::span<const std::uint8_t> bytes) {
    hasher.Feed(bytes);
    sum.Add(bytes);
  };
  for (std::int64_t done = 0; done < total;) {
    const ssize_t n = ReadAt(fd, buffer.data(), buffer.size(), info.HeaderSize + done);
    if (n < 0) return Failed(std::strerror(errno));
    if (n == 0) return Failed(ChangedReason);  // cut short since the probe
    plain.Feed(std::span(buffer).first(static_cast<std::size_t>(n)), toSums);
    done += n;
    if (!progress(done, total)) return Stopped();
  }
  return Done(hasher, sum);
}

}  // namespace

DigestResult ReadImageDigest(const std::string& name, const CartInfoRecord& info,
                             const HashPlan& plan, const DigestProgress& progress) {
  OpenedPath file = OpenPath(name, OpenAs::Reading);
  if (!file) return Failed(OpenErrorText(file));
  if (!file.IsRegular()) return Failed(ChangedReason);
  return Read(file.Fd.Get(), info, plan, progress);
}

DigestResult ReadMemberDigest(const std::string& archivePath, const ArchiveListing& listing,
                              const ArchiveMember& member, const CartInfoRecord& info,
                              const HashPlan& plan, const DigestProgress& progress) {
  MemberReader reader;
  if (!reader.Open(archivePath, listing.Identity, member)) return Failed(reader.Error());
  if (reader.Size() != info.Identity.Size) return Failed(ArchiveChangedReason);

  std::vector<std::uint8_t> buffer(ChunkSize);
  ImageHasher hasher(plan);
  const std::int64_t total = info.Identity.Size - info.HeaderSize;
  CartChecksumSum sum(total);
  PlainOrder plain(total, info.Interleaved);
  const PlainOrder::Sink toSums = [&](std::span<const std::uint8_t> bytes) {
    hasher.Feed(bytes);
    sum.Add(bytes);
  };
  // The stream starts with the copier header: the image's sums leave it out, the whole file's
  // hash takes it, wherever the chunks cut it.
  std::int64_t pos = 0;
  for (;;) {
    const long n = reader.Read(buffer.data(), buffer.size());
    if (n < 0) return Failed(reader.Error());
    if (n == 0) break;
    const auto chunk = std::span(buffer).first(static_cast<std::size_t>(n));
    const auto skip =
        static_cast<std::size_t>(std::clamp<std::int64_t>(info.HeaderSize - pos, 0, n));
    if (skip > 0 && plan.WholeFile) hasher.FeedHeader(chunk.first(skip));
    if (skip < chunk.size()) plain.Feed(chunk.subspan(skip), toSums);
    pos += n;
    if (!progress(std::max<std::int64_t>(0, pos - info.HeaderSize), total)) return Stopped();
  }
  // The reader tells a member shorter or longer than stated; this is the last guard.
  if (pos != info.Identity.Size) return Failed(ArchiveChangedReason);
  return Done(hasher, sum);
}

}  // namespace vornis
