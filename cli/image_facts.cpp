/*
 * Runs the image reader on an open descriptor or on a name and turns either outcome into one
 * Result through FactsOf.
 */
#include "cli/image_facts.h"

#include <utility>

#include "image_stream/read_image.h"

namespace vornis {

Result<ImageFacts> FactsOf(ImageReadResult read) {
  if (!read) return Result<ImageFacts>::Failure(Outcome::Failed, std::move(read.Error));
  ImageFacts facts;
  // Moves only the ImageRead base; Crc32, which ImageFacts adds, stays 0 until the next line
  // copies it out of the moved hashes.
  static_cast<ImageRead&>(facts) = std::move(read.Made);
  facts.Crc32 = facts.Hashes.Image.Crc32;
  return Result<ImageFacts>::Success(std::move(facts));
}

Result<ImageFacts> ReadFactsFrom(int fd, const CartInfoRecord& info, const HashPlan& plan,
                                 std::span<std::uint8_t> buffer, std::size_t have,
                                 const SeenBytes& seen) {
  return FactsOf(ReadImageFile(fd, info, plan, {.Buffer = buffer, .Have = have, .Seen = seen}));
}

Result<ImageFacts> ReadImageFacts(const std::string& name, const CartInfoRecord& info,
                                  const HashPlan& plan) {
  return FactsOf(ReadImageAt(name, info, plan, {.PieceSize = ImageReadBufferSize}));
}

}  // namespace vornis
