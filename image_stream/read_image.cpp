#include "image_stream/read_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/file_identity.h"
#include "common/path_open.h"
#include "common/read_at.h"

namespace vornis {
namespace {

ImageReadResult Failed(std::string why) {
  return ImageReadResult::Failure(ReadOutcome::Failed, std::move(why));
}

ImageReadResult Stopped() {
  return ImageReadResult::Failure(ReadOutcome::Stopped, {});
}

// The options' buffer, or one of its own in storage: never larger than the file, and not
// cleared, since every byte used is read first.
std::span<std::uint8_t> BufferFor(const ReadImageOptions& options, std::int64_t size,
                                  std::unique_ptr<std::uint8_t[]>& storage) {
  if (!options.Buffer.empty()) return options.Buffer;
  const auto n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(size, 1, static_cast<std::int64_t>(options.PieceSize)));
  storage = std::make_unique_for_overwrite<std::uint8_t[]>(n);
  return {storage.get(), n};
}

// One piece to the stream, to Seen and to Progress; false when the read is to stop.
bool Pass(ImageStream& stream, const ReadImageOptions& options,
          std::span<const std::uint8_t> piece) {
  if (options.Seen) options.Seen(stream.Fed(), piece);
  stream.Feed(piece);
  return !options.Progress || options.Progress(stream.ImageDone(), stream.ImageSize());
}

}  // namespace

ImageReadResult ReadImageFile(int fd, const CartInfoRecord& info, const HashPlan& plan,
                              const ReadImageOptions& options) {
  ImageStream stream(info, plan);
  const std::int64_t size = info.Identity.Size;
  std::unique_ptr<std::uint8_t[]> storage;
  const std::span<std::uint8_t> buffer = BufferFor(options, size, storage);
  std::size_t n = std::min(options.Have, buffer.size());
  for (std::int64_t pos = 0; pos < size; pos += static_cast<std::int64_t>(n), n = 0) {
    if (n == 0) {
      // Never past the size the file had when it was looked at, so a file that grows since is
      // read as it was, and one cut short is told by a short read.
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(size - pos, static_cast<std::int64_t>(buffer.size())));
      const ssize_t got = ReadAt(fd, buffer.data(), want, pos);
      if (got < 0) return Failed(std::strerror(errno));
      if (static_cast<std::size_t>(got) < want) return Failed(ChangedReason);
      n = want;
    }
    n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), size - pos));
    if (!Pass(stream, options, buffer.first(n))) return Stopped();
  }
  return stream.Finish();
}

ImageReadResult ReadImageAt(const std::string& name, const CartInfoRecord& info,
                            const HashPlan& plan, const ReadImageOptions& options) {
  const OpenedPath file = OpenPath(name, OpenAs::Reading);
  if (!file) return Failed(OpenErrorText(file));
  if (!file.IsOpenForReading() || IdentityOf(file.Stat) != info.Identity)
    return Failed(ChangedReason);
  return ReadImageFile(file.Fd.Get(), info, plan, options);
  // read only: closing loses nothing
}

ImageReadResult ReadImageStream(ByteStream& bytes, const CartInfoRecord& info, const HashPlan& plan,
                                const ReadImageOptions& options, std::string_view changedReason) {
  ImageStream stream(info, plan);
  std::unique_ptr<std::uint8_t[]> storage;
  const std::span<std::uint8_t> buffer = BufferFor(options, info.Identity.Size, storage);
  for (;;) {
    const long n = bytes.Read(buffer.data(), buffer.size());
    if (n < 0) return Failed(bytes.Error());
    if (n == 0) break;
    const auto piece = buffer.first(static_cast<std::size_t>(n));
    if (stream.Fed() + n > info.Identity.Size) return Failed(std::string(changedReason));
    if (!Pass(stream, options, piece)) return Stopped();
  }
  return stream.Finish(changedReason);
}

}  // namespace vornis
