#include "image_stream/match_bytes.h"

#include "image_stream/image_stream.h"

namespace vornis {

std::optional<DatabaseMatch> MatchImageBytes(const std::vector<Database>& databases,
                                             std::span<const std::uint8_t> plain) {
  if (databases.empty() || plain.size() < HeaderFieldBytes) return std::nullopt;
  // A headerless file of these bytes; its cartridge header's bytes are not asked for here, so
  // they are taken from its start, which every image has.
  CartInfoRecord info;
  info.Identity.Size = static_cast<std::int64_t>(plain.size());
  info.HeaderSize = 0;
  info.HeaderOffset = 0;
  ImageStream stream(info, HashPlanFor(databases, info.Identity.Size, 0));
  stream.Feed(plain);
  ImageReadResult read = stream.Finish();
  if (!read) return std::nullopt;
  return MatchImage(databases, read->Hashes);
}

}  // namespace vornis
