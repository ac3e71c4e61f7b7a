#pragma once
// The readers that feed the hashing stream (image_stream.h): an image file, read at positions
// never past the size it had when the probe read it, or a stream of bytes such as an archive
// member, read to its end. Both tell progress and may be stopped between pieces.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_stream.h"
#include "image_stream/image_stream.h"

namespace vornis {

struct ReadImageOptions {
  // The buffer the bytes pass through; empty: one of PieceSize bytes (never more than the
  // file). It may already hold the file's first Have bytes, which are taken before reading on.
  std::span<std::uint8_t> Buffer = {};
  std::size_t Have = 0;
  std::size_t PieceSize = std::size_t{1} << 16;
  // Every byte of the file as it goes by, with its position.
  std::function<void(std::int64_t pos, std::span<const std::uint8_t> bytes)> Seen = {};
  // After each piece: the image's bytes so far and its size; false stops the read (Stopped).
  std::function<bool(std::int64_t done, std::int64_t total)> Progress = {};
};

// The image in the open file fd, which the probe found to be info.
ImageReadResult ReadImageFile(int fd, const CartInfoRecord& info, const HashPlan& plan,
                              const ReadImageOptions& options = {});

// The image at name, which the probe found to be info: a name that no longer leads to that
// file (another file, another size, no regular file) is ChangedReason.
ImageReadResult ReadImageAt(const std::string& name, const CartInfoRecord& info,
                            const HashPlan& plan, const ReadImageOptions& options = {});

// The image that bytes gives from its first byte, which the probe found to be info; a stream
// that gives fewer or more bytes than that is changedReason, one that fails its own error.
ImageReadResult ReadImageStream(ByteStream& bytes, const CartInfoRecord& info, const HashPlan& plan,
                                const ReadImageOptions& options = {},
                                std::string_view changedReason = ChangedReason);

}  // namespace vornis
