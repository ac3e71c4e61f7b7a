/*
 * Splits a file's bytes into copier header and plain image, and joins them again in the same
 * layout. ProbeBytes supplies the record that PlainImageOf splits by; the PlainImage then carries
 * the layout, the header's own statements and the size as read, from which FileBytesOf decides
 * whether the old header still fits.
 */
#include "patch/image_layout.h"

#include <algorithm>
#include <cstring>

#include "cart/copier_layout.h"
#include "cart/interleave.h"
#include "cart/probe_source.h"

namespace vornis {
namespace {

// Lets the probe read a vector as it would a file. It keeps only a reference, so the vector must
// outlive it.
class BytesSource : public ProbeSource {
 public:
  explicit BytesSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const override {
    if (pos < 0 || pos >= Size()) return 0;
    // A read across the end is cut short: 10 bytes asked for at position 95 of 100 gives 5.
    const std::size_t got = std::min(n, bytes_.size() - static_cast<std::size_t>(pos));
    std::memcpy(buf, bytes_.data() + pos, got);
    return static_cast<long>(got);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

// Moves the image's 32 KiB blocks between the file's order and its own.
std::vector<std::uint8_t> Reorder(const std::vector<std::uint8_t>& from, bool toPlain) {
  const auto length = static_cast<std::int64_t>(from.size());
  std::vector<std::uint8_t> out(from.size());
  // Each step copies one full block, so this relies on callers having asked CanInterleave about
  // the length first.
  for (std::int64_t block = 0; block < length; block += InterleaveBlockSize) {
    const std::int64_t to =
        toPlain ? PlainPosOfInterleaved(block, length) : InterleavedPosOfPlain(block, length);
    std::memcpy(out.data() + to, from.data() + block,
                static_cast<std::size_t>(InterleaveBlockSize));
  }
  return out;
}

}  // namespace

std::optional<CartInfoRecord> ProbeBytes(const std::vector<std::uint8_t>& fileBytes) {
  int error = 0;
  return ProbeSourceImage(BytesSource(fileBytes), error);
}

PlainImage PlainImageOf(std::vector<std::uint8_t> fileBytes, const CartInfoRecord* probed) {
  PlainImage image;
  const std::int64_t headerSize = probed != nullptr ? probed->HeaderSize : 0;
  // Held within the file so the iterators below stay in range: a 512 byte header on a 300 byte
  // file takes all 300 and leaves an empty image.
  const auto cut = static_cast<std::size_t>(
      std::clamp<std::int64_t>(headerSize, 0, static_cast<std::int64_t>(fileBytes.size())));
  image.CopierHeader.assign(fileBytes.begin(),
                            fileBytes.begin() + static_cast<std::ptrdiff_t>(cut));
  fileBytes.erase(fileBytes.begin(), fileBytes.begin() + static_cast<std::ptrdiff_t>(cut));
  if (probed != nullptr) {
    image.Layout = probed->Layout;
    image.CopierSays = probed->CopierSays;
    image.Mapping = probed->Mapping;
    // Asked after the cut, since the size that counts is the image's alone. Where it says no, the
    // bytes stay in file order and are not reordered on the way back either.
    image.Interleaved =
        probed->Interleaved && CanInterleave(static_cast<std::int64_t>(fileBytes.size()));
  }
  image.Bytes = image.Interleaved ? Reorder(fileBytes, true) : std::move(fileBytes);
  // Taken from image.Bytes, as fileBytes may have been moved from by now.
  image.SourceSize = static_cast<std::int64_t>(image.Bytes.size());
  return image;
}

std::vector<std::uint8_t> FreshCopierHeader(std::int64_t imageSize) {
  CopierHeader header{};
  CopierImageFacts facts;
  facts.DataBytes = facts.ImageBytes = imageSize;
  WriteCopierHeader(CopierLayout::SuperMagicom, facts, header);
  return std::vector<std::uint8_t>(header.begin(), header.end());
}

FileBytes FileBytesOf(PlainImage image) {
  FileBytes out;
  const auto size = static_cast<std::int64_t>(image.Bytes.size());
  // Asked again because the size may have changed since the split. On refusal Header and Body stay
  // empty.
  if (image.Interleaved && !CanInterleave(size)) {
    out.Error = std::string("the result (") + std::to_string(size) +
                " bytes) cannot be stored interleaved, as the " + LayoutRow(image.Layout).Name +
                " source is";
    return out;
  }
  out.Header = std::move(image.CopierHeader);
  // With the size unchanged, or a header of another length, the original header bytes go through
  // untouched.
  if (out.Header.size() == CopierHeaderBytes && size != image.SourceSize) {
    // The header states the old size: the layout's own writer makes it anew for the new one,
    // from what the old one said.
    CopierHeader header{};
    std::copy(out.Header.begin(), out.Header.end(), header.begin());
    CopierImageFacts facts;
    facts.DataBytes = facts.ImageBytes = size;
    // What the old header stated wins; without that, any mapping but LoROM counts as HiROM.
    facts.HiRom = image.CopierSays.HiRom.value_or(image.Mapping != CartMapping::LoROM);
    // A stated size is used even when it is 0; failing that, a header that only says SRAM is used
    // gets 64, and otherwise 0.
    facts.SramKbit =
        image.CopierSays.SramKbit.value_or(image.CopierSays.SramUsed.value_or(false) ? 64 : 0);
    facts.Dsp = image.CopierSays.Dsp.value_or(false);
    WriteCopierHeader(
        image.Layout == CopierLayout::Headerless ? CopierLayout::SuperMagicom : image.Layout, facts,
        header);
    out.Header.assign(header.begin(), header.end());
  }
  out.Body = image.Interleaved ? Reorder(image.Bytes, false) : std::move(image.Bytes);
  return out;
}

}  // namespace vornis
