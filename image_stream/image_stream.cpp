#include "image_stream/image_stream.h"

#include <algorithm>
#include <cstring>

#include "cart/header_place.h"

namespace vornis {

ImageStream::ImageStream(const CartInfoRecord& info, const HashPlan& plan)
    : size_(info.Identity.Size),
      imageStart_(info.HeaderSize),
      headerAt_(info.HeaderOffset),
      wholeFile_(plan.WholeFile),
      hasher_(plan),
      sum_(info.Identity.Size - info.HeaderSize),
      // The hashes and the sum are of the plain image: an interleaved one is put in order.
      plain_(info.Identity.Size - info.HeaderSize, info.Interleaved) {}

std::int64_t ImageStream::ImageDone() const {
  return std::max<std::int64_t>(0, std::min(fed_, size_) - imageStart_);
}

bool ImageStream::Feed(std::span<const std::uint8_t> bytes) {
  if (overrun_) return false;
  if (static_cast<std::int64_t>(bytes.size()) > size_ - fed_) {
    overrun_ = true;
    return false;
  }
  const std::int64_t pos = fed_;
  const std::int64_t end = pos + static_cast<std::int64_t>(bytes.size());
  fed_ = end;
  // The header's bytes, wherever the pieces cut them.
  const std::int64_t headerEnd = headerAt_ + static_cast<std::int64_t>(HeaderFieldBytes);
  if (const std::int64_t from = std::max(pos, headerAt_), to = std::min(end, headerEnd);
      from < to) {
    std::memcpy(read_.Header.data() + (from - headerAt_), bytes.data() + (from - pos),
                static_cast<std::size_t>(to - from));
  }
  // The sums cover the image after any copier header; the whole file's hash, the header too.
  const auto skip =
      static_cast<std::size_t>(std::clamp<std::int64_t>(imageStart_ - pos, 0, end - pos));
  if (skip > 0 && wholeFile_) hasher_.FeedHeader(bytes.first(skip));
  if (skip < bytes.size())
    plain_.Feed(bytes.subspan(skip), [this](std::span<const std::uint8_t> data) {
      hasher_.Feed(data);
      sum_.Add(data);
    });
  return true;
}

ImageReadResult ImageStream::Finish(std::string_view changedReason) {
  // Every byte of the file, the header's among them, and no more.
  if (overrun_ || fed_ != size_)
    return ImageReadResult::Failure(ReadOutcome::Failed, std::string(changedReason));
  read_.Hashes = hasher_.Finish();
  read_.ComputedChecksum = sum_.Sum();
  read_.ChecksumValid =
      ChecksumAgrees(read_.Word(ChecksumAt), read_.Word(ComplementAt), read_.ComputedChecksum);
  return ImageReadResult::Success(std::move(read_));
}

}  // namespace vornis
