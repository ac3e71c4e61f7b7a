#include "cli/member_facts.h"

#include "archive/member_reader.h"
#include "image_stream/read_image.h"

namespace vornis {

Result<ImageFacts> ReadMemberFacts(ByteStream& stream, const CartInfoRecord& info,
                                   const HashPlan& plan) {
  return FactsOf(ReadImageStream(stream, info, plan, {}, ArchiveChangedReason));
}

}  // namespace vornis
