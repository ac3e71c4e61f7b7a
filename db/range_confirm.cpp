#include "db/range_confirm.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <span>

#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"
#include "db/match.h"

namespace vornis {

namespace {

bool HashRanges(int fd, std::int64_t imageStart, const std::vector<ByteRange>& ranges,
                ImageHashes& hashes) {
  std::vector<std::uint8_t> buffer(1 << 16);
  for (const ByteRange& r : ranges) {
    Sha1Stream sha1;
    for (std::int64_t done = 0; done < r.Size;) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(r.Size - done, static_cast<std::int64_t>(buffer.size())));
      const ssize_t n = ReadAt(fd, buffer.data(), want, imageStart + r.Offset + done);
      if (n <= 0) return false;
      sha1.Add(std::span(buffer).first(static_cast<std::size_t>(n)));
      done += n;
    }
    hashes.SetRangeSha1(r, sha1.Digest());
  }
  return true;
}

}  // namespace

bool ConfirmRanges(const std::string& path, const FileIdentity& identity, std::int64_t imageStart,
                   const std::vector<Database>& databases, ImageHashes& hashes) {
  const std::vector<ByteRange> ranges = RangesToConfirm(databases, hashes);
  if (ranges.empty()) return true;
  const OpenedPath file = OpenPath(path, OpenAs::Reading);
  if (!file.IsRegular() || IdentityOf(file.Stat) != identity) return false;
  return HashRanges(file.Fd.Get(), imageStart, ranges, hashes);
}

bool ConfirmRangesAt(int fd, std::int64_t imageStart, const std::vector<Database>& databases,
                     ImageHashes& hashes) {
  const std::vector<ByteRange> ranges = RangesToConfirm(databases, hashes);
  return ranges.empty() || HashRanges(fd, imageStart, ranges, hashes);
}

}  // namespace vornis
