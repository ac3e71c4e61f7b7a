// The one hashing stream: a file and a stream of the same image, cut into pieces anywhere, give
// the same hashes, header and checksum; and every reader is told when the bytes that came were
// not the image the probe found, more or fewer.
#include "image_stream/image_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cart/probe.h"
#include "image_stream/read_image.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

// Bytes given in pieces of a fixed size, as an archive member's stream gives them.
class PiecesStream : public ByteStream {
 public:
  PiecesStream(std::vector<std::uint8_t> bytes, std::size_t piece)
      : bytes_(std::move(bytes)), piece_(piece) {}
  long Read(std::uint8_t* buf, std::size_t n) override {
    const std::size_t k = std::min({n, piece_, bytes_.size() - at_});
    std::memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    return static_cast<long>(k);
  }
  const std::string& Error() const override { return error_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
  std::string error_;
};

struct Probed {
  std::vector<std::uint8_t> Bytes;
  CartInfoRecord Info;
};

Probed WriteAndProbe(const mkimage::ImageRecipe& recipe) {
  EXPECT_TRUE(mkimage::WriteImage("GAME.SMC", recipe));
  const ProbeResult probe = ProbeImage(FileEntry{"GAME.SMC", AttrArchive, 0, recipe.Size, 1});
  EXPECT_TRUE(probe.IsImage());
  return {mkimage::ImageBytes(recipe), probe.Info};
}

TEST(ImageStream, AFileAndAStreamCutAnywhereGiveTheSameRead) {
  test::TempDir dir;
  const Probed image = WriteAndProbe(mkimage::RealImage(CartMapping::LoROM, 1, true));
  ASSERT_EQ(image.Info.HeaderSize, 512);
  HashPlan plan;
  plan.WholeFile = true;
  const ImageReadResult file = ReadImageAt("GAME.SMC", image.Info, plan);
  ASSERT_TRUE(file.Ok()) << file.Error;
  EXPECT_TRUE(file->ChecksumValid);
  EXPECT_TRUE(file->Hashes.HasWhole);
  EXPECT_EQ(file->Hashes.Image.Size, image.Info.Identity.Size - 512);
  // Pieces that cut the copier header, the cartridge header and the image's halves anywhere.
  for (const std::size_t piece : {std::size_t{1} << 16, std::size_t{7}, std::size_t{511}}) {
    SCOPED_TRACE(piece);
    PiecesStream stream(image.Bytes, piece);
    const ImageReadResult read = ReadImageStream(stream, image.Info, plan, {.PieceSize = 4096});
    ASSERT_TRUE(read.Ok()) << read.Error;
    EXPECT_EQ(read->Hashes.Image, file->Hashes.Image);
    EXPECT_EQ(read->Hashes.Whole, file->Hashes.Whole);
    EXPECT_EQ(read->Header, file->Header);
    EXPECT_EQ(read->ComputedChecksum, file->ComputedChecksum);
  }
}

TEST(ImageStream, BytesThatAreNotTheProbedImageAreRefusedByEveryReader) {
  test::TempDir dir;
  const Probed image = WriteAndProbe(mkimage::RealImage(CartMapping::HiROM, 4, false));
  std::vector<std::uint8_t> shorter = image.Bytes, longer = image.Bytes;
  shorter.resize(shorter.size() - 1);
  longer.push_back(0);
  const char* const reason = "the archive changed while it was read";
  for (const auto& bytes : {shorter, longer}) {
    PiecesStream stream(bytes, 1 << 16);
    const ImageReadResult read = ReadImageStream(stream, image.Info, {}, {}, reason);
    EXPECT_EQ(read.What, ReadOutcome::Failed);
    EXPECT_EQ(read.Error, reason);
  }
  // Fed by hand, the stream itself refuses a byte past the end and a pass left short.
  ImageStream over(image.Info, {});
  EXPECT_TRUE(over.Feed(image.Bytes));
  EXPECT_FALSE(over.Feed(std::vector<std::uint8_t>{0}));
  EXPECT_EQ(over.Finish().Error, ChangedReason);
  ImageStream under(image.Info, {});
  EXPECT_TRUE(under.Feed(shorter));
  EXPECT_EQ(under.Finish().What, ReadOutcome::Failed);
  // A file cut short after the probe.
  ASSERT_EQ(::truncate("GAME.SMC", static_cast<off_t>(shorter.size())), 0);
  EXPECT_EQ(ReadImageAt("GAME.SMC", image.Info, {}).Error, ChangedReason);
}

TEST(ImageStream, ProgressCountsTheImageAfterItsHeaderAndMayStopTheRead) {
  test::TempDir dir;
  const Probed image = WriteAndProbe(mkimage::RealImage(CartMapping::LoROM, 4, true));
  std::vector<std::int64_t> seen;
  const ImageReadResult read =
      ReadImageAt("GAME.SMC", image.Info, {},
                  {.PieceSize = 1 << 18, .Progress = [&](std::int64_t done, std::int64_t total) {
                     EXPECT_EQ(total, image.Info.Identity.Size - 512);
                     seen.push_back(done);
                     return seen.size() < 2;
                   }});
  EXPECT_EQ(read.What, ReadOutcome::Stopped);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{(1 << 18) - 512, (2 << 18) - 512}));
}

}  // namespace
}  // namespace vornis
