#include "cli/member_facts.h"

#include "archive/member_reader.h"
#include "image_stream/read_image.h"

namespace vornis {

std::string ReadMemberFacts(ByteStream& stream, const CartInfoRecord& info, ImageFacts& facts,
                            const HashPlan& plan) {
  return TakeFacts(ReadImageStream(stream, info, plan, {}, ArchiveChangedReason), facts);
}

}  // namespace vornis
