#include "patch/image_layout.h"

#include <algorithm>

#include "convert/convert_image.h"

namespace vornis {

PlainImage PlainImageOf(std::vector<std::uint8_t> fileBytes, std::int64_t headerSize) {
  PlainImage image;
  const auto cut = static_cast<std::size_t>(
      std::clamp<std::int64_t>(headerSize, 0, static_cast<std::int64_t>(fileBytes.size())));
  image.CopierHeader.assign(fileBytes.begin(),
                            fileBytes.begin() + static_cast<std::ptrdiff_t>(cut));
  fileBytes.erase(fileBytes.begin(), fileBytes.begin() + static_cast<std::ptrdiff_t>(cut));
  image.Bytes = std::move(fileBytes);
  return image;
}

std::vector<std::uint8_t> FreshCopierHeader(std::int64_t imageSize) {
  std::vector<std::uint8_t> header(PatchCopierHeaderSize);
  BuildCopierHeader(imageSize, header.data());
  return header;
}

std::vector<std::uint8_t> FileBytesOf(const PlainImage& image) {
  std::vector<std::uint8_t> out;
  out.reserve(image.CopierHeader.size() + image.Bytes.size());
  out = image.CopierHeader;
  if (out.size() >= 2) {
    // The size field alone: whatever else the header says of the copier stays.
    const std::vector<std::uint8_t> fresh =
        FreshCopierHeader(static_cast<std::int64_t>(image.Bytes.size()));
    out[0] = fresh[0];
    out[1] = fresh[1];
  }
  out.insert(out.end(), image.Bytes.begin(), image.Bytes.end());
  return out;
}

}  // namespace vornis
