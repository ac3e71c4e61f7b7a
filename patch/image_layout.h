#pragma once
// How a patch reaches the image inside a file: patches are applied to the plain image (no
// copier header, interleave undone), as its hashes and the databases see it, and the result is
// put back in the source's layout (cart/copier_layout.h): the copier header kept as it was
// where the image keeps its size, rebuilt by the layout's own writer where it does not, and the
// image interleaved again where the source stores it so. This is the one place that splits a
// file's bytes and puts them together again.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cart/cart_info.h"

namespace vornis {

constexpr std::int64_t PatchCopierHeaderSize = 512;

struct PlainImage {
  std::vector<std::uint8_t> CopierHeader;  // empty for a headerless file
  std::vector<std::uint8_t> Bytes;         // the image itself, in its own order
  // The source's layout, as the probe found it: how FileBytesOf writes the result.
  CopierLayout Layout = CopierLayout::Headerless;
  bool Interleaved = false;
  CopierHeaderFields CopierSays;
  CartMapping Mapping = CartMapping::LoROM;
  std::int64_t SourceSize = 0;  // the plain image's size when it was read
};

// What the probe finds in a file's bytes held in memory; nothing for a file that is no image it
// knows (then taken as a headerless image as it is).
std::optional<CartInfoRecord> ProbeBytes(const std::vector<std::uint8_t>& fileBytes);

// fileBytes as the probe found them (probed: its record, or null for a file to take as it is).
PlainImage PlainImageOf(std::vector<std::uint8_t> fileBytes, const CartInfoRecord* probed);

// The file's bytes in the source's layout, its copier header and then the image in the order
// the file keeps it (the image's own bytes, moved, where that is its own order); or why the
// result cannot be stored so (an image of a size its interleave cannot take).
struct FileBytes {
  std::vector<std::uint8_t> Header;
  std::vector<std::uint8_t> Body;
  std::string Error;
};
FileBytes FileBytesOf(PlainImage image);

// A copier header for an image of this size, as the converter writes one for a Super Magicom
// file: what a patch made for a headered image is matched and applied against when the file
// has none.
std::vector<std::uint8_t> FreshCopierHeader(std::int64_t imageSize);

}  // namespace vornis
