#pragma once
// How a patch reaches the image inside a file: patches are applied to the plain image (no
// copier header), as its hashes and the databases see it, and the result is put back in the
// source's layout. This is the one place that splits a file's bytes and puts them together
// again; today's rule is the probe's: a copier header is the file's first 512 bytes, kept as
// it was but for its size in 8 KiB blocks, which is rebuilt for the new image.

#include <cstdint>
#include <span>
#include <vector>

namespace vornis {

constexpr std::int64_t PatchCopierHeaderSize = 512;

struct PlainImage {
  std::vector<std::uint8_t> CopierHeader;  // empty for a headerless file
  std::vector<std::uint8_t> Bytes;         // the image itself
};

// fileBytes as the probe found them: headerSize bytes of copier header (0 or 512), then the
// image.
PlainImage PlainImageOf(std::vector<std::uint8_t> fileBytes, std::int64_t headerSize);

// The file's bytes in the source's layout: the copier header, its size rebuilt for the
// image's, then the image.
std::vector<std::uint8_t> FileBytesOf(const PlainImage& image);

// A copier header for an image of this size, as the converter writes one: what a patch made
// for a headered image is matched and applied against when the file has none.
std::vector<std::uint8_t> FreshCopierHeader(std::int64_t imageSize);

}  // namespace vornis
