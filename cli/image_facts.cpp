#include "cli/image_facts.h"

#include <utility>

#include "image_stream/read_image.h"

namespace vornis {

std::string TakeFacts(ImageReadResult read, ImageFacts& facts) {
  if (!read) return std::move(read.Error);
  static_cast<ImageRead&>(facts) = std::move(read.Made);
  facts.Crc32 = facts.Hashes.Image.Crc32;
  return {};
}

std::string ReadFactsFrom(int fd, const CartInfoRecord& info, ImageFacts& facts,
                          const HashPlan& plan, std::span<std::uint8_t> buffer, std::size_t have,
                          const SeenBytes& seen) {
  return TakeFacts(ReadImageFile(fd, info, plan, {.Buffer = buffer, .Have = have, .Seen = seen}),
                   facts);
}

std::string ReadImageFacts(const std::string& name, const CartInfoRecord& info, ImageFacts& facts,
                           const HashPlan& plan) {
  return TakeFacts(ReadImageAt(name, info, plan, {.PieceSize = ImageReadBufferSize}), facts);
}

}  // namespace vornis
