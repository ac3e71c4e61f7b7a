/*
 * Streams a list of pieces into one temporary file and gives it its name last. Byte pieces are
 * written straight from memory, while file ranges pass through one shared buffer. Every failure
 * after Create abandons the temporary file before returning, and Commit is reached only once
 * Finish has succeeded.
 */
#include "convert/file_assembly.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace vornis {
namespace {

constexpr std::size_t BufferSize = 1 << 20;

AssemblyResult Failed(int err) {
  return {AssemblyOutcome::Failed, err};
}

}  // namespace

AssemblyResult AssembleFile(const WriteDirectory& dir, const std::string& name, mode_t mode,
                            bool replace, const std::vector<FilePiece>& pieces,
                            ConvertProgress* progress) {
  TempFileWriter out;
  if (const int err = out.Create(mode, dir)) return Failed(err);
  std::unique_ptr<std::uint8_t[]> buffer;
  std::int64_t total = 0, written = 0;
  for (const FilePiece& piece : pieces)
    total += piece.Fd < 0 ? static_cast<std::int64_t>(piece.Bytes.size()) : piece.Length;
  // No cell is -1, so the first call marks even cell 0; later calls mark only when the
  // rounded-down cell changes.
  int marked = -1;
  // The bar's cell for the bytes written so far; false when the progress says to stop.
  auto told = [&](std::int64_t n) {
    written += n;
    if (progress == nullptr) return true;
    const auto cell =
        static_cast<int>(total > 0 ? written * LastProgressCell / total : LastProgressCell);
    if (cell != marked) progress->Mark(marked = cell);
    return progress->BetweenChunks();
  };
  if (progress != nullptr) progress->Begin();
  for (const FilePiece& piece : pieces) {
    if (piece.Fd < 0) {
      if (const int err = out.WriteAll(piece.Bytes.data(), piece.Bytes.size())) {
        out.Abandon();
        return Failed(err);
      }
      continue;
    }
    // Allocated at the first file piece and left uninitialised, as only the n bytes just read are
    // written out.
    if (!buffer) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize);
    // A short read just advances done by n. With Offset 512 and Length 2.5 MiB, full reads start
    // at 512, 1049088 and 2097664, the last asking for 0.5 MiB.
    for (std::int64_t done = 0; done < piece.Length;) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(piece.Length - done, static_cast<std::int64_t>(BufferSize)));
      const ssize_t n = ::pread(piece.Fd, buffer.get(), want, piece.Offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Saved first, because the cleanup in Abandon may overwrite errno.
        const int err = errno;
        out.Abandon();
        return Failed(err);
      }
      // want is at least 1 here, so zero means the file ended inside the piece.
      if (n == 0) {
        out.Abandon();
        return {AssemblyOutcome::SourceShort, 0};
      }
      if (const int err = out.WriteAll(buffer.get(), static_cast<std::size_t>(n))) {
        out.Abandon();
        return Failed(err);
      }
      done += n;
      if (!told(n)) {
        out.Abandon();
        return {AssemblyOutcome::Interrupted, 0};
      }
    }
  }
  if (const int err = out.Finish()) {
    out.Abandon();
    return Failed(err);
  }
  if (const int err = out.Commit(name, replace)) {
    out.Abandon();
    if (err == EEXIST && !replace) return {AssemblyOutcome::TargetExists, 0};
    return Failed(err);
  }
  return {};
}

}  // namespace vornis
