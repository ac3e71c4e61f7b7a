// The copy runs in large chunks, yet marks the bar as a copy in blocks of 8192 bytes does: each
// cell where that copy first marks it, in the same order, and the final cell once more when the
// end is found. Every byte is the same as that copy's.

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "tests/convert/convert_fixture.h"

namespace vornis::convert_test {
namespace {

constexpr std::int64_t MiB = 1 << 20;

// The marks of a copy in blocks of 8192 bytes, repeats dropped but for the pass that reads
// nothing: it marks the final cell again.
std::vector<int> BlockCopyMarks(std::int64_t sourceSize, std::int64_t header, std::int64_t data) {
  std::vector<int> every;
  std::int64_t target = header;
  for (std::int64_t left = data;;) {
    const std::int64_t n = std::min<std::int64_t>(8192, left);
    left -= n;
    target += n;
    const double cell =
        std::trunc(static_cast<double>(target) / static_cast<double>(sourceSize - 512) * 100 / 5);
    every.push_back(static_cast<int>(std::min(cell, 20.0)));
    if (n == 0) break;
  }
  std::vector<int> marks;
  for (std::size_t i = 0; i + 1 < every.size(); ++i) {
    if (marks.empty() || marks.back() != every[i]) marks.push_back(every[i]);
  }
  marks.push_back(every.back());
  return marks;
}

// A file of size bytes, mostly a hole, with its position written into it every 4 KiB over the
// first 8 MiB and every 64 KiB beyond: any byte copied to the wrong place shows.
void StampedFile(const std::string& name, std::int64_t size) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  for (std::int64_t pos = 0; pos + 8 <= size; pos += pos < 8 * MiB ? 4096 : 65536) {
    const std::uint64_t stamp = static_cast<std::uint64_t>(pos) * 0x9E3779B97F4A7C15u;
    ASSERT_EQ(::pwrite(fd, &stamp, 8, pos), 8);
  }
  const std::uint64_t tail = 0x0123456789ABCDEFu;
  ASSERT_EQ(::pwrite(fd, &tail, 8, size - 8), 8);
  ::close(fd);
}

// Whether b from offsetB holds what a holds from offsetA, to a's end and b's end alike.
bool SameBytes(const std::string& a, std::int64_t offsetA, const std::string& b,
               std::int64_t offsetB) {
  const int fa = ::open(a.c_str(), O_RDONLY);
  const int fb = ::open(b.c_str(), O_RDONLY);
  std::vector<char> ba(static_cast<std::size_t>(MiB)), bb(static_cast<std::size_t>(MiB));
  bool same = fa >= 0 && fb >= 0;
  for (std::int64_t pos = 0; same; pos += MiB) {
    const ssize_t na = ::pread(fa, ba.data(), ba.size(), offsetA + pos);
    const ssize_t nb = ::pread(fb, bb.data(), bb.size(), offsetB + pos);
    same =
        na == nb && na >= 0 && std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) == 0;
    if (na <= 0) break;
  }
  ::close(fa);
  ::close(fb);
  return same;
}

TEST_F(ConvertTest, ChunkedCopyMarksAndWritesAsABlockCopy) {
  struct Case {
    std::int64_t size;  // the source, copier header included
    ImageFormat from, to;
  };
  const Case cases[] = {
      {32768, FormatMultiGameDoctor, FormatSuperMagicom},  // the smallest image
      {32768, FormatMultiGameDoctor, FormatBinaryImage},
      {32768 + 512, FormatSuperMagicom, FormatMultiGameDoctor},
      {Mbit, FormatMultiGameDoctor, FormatSuperMagicom},  // cells skipped
      {Mbit + 512, FormatSuperMagicom, FormatBinaryImage},
      {2 * Mbit + 512 + 1000, FormatSuperMagicom, FormatMultiGameDoctor},
      {Mbit + 3000, FormatMultiGameDoctor, FormatSuperMagicom},  // the last cell reached early
      {24 * Mbit, FormatMultiGameDoctor, FormatBinaryImage},
      {20 * MiB + 1, FormatMultiGameDoctor, FormatSuperMagicom},  // cells 1 MiB apart
      {64 * MiB + 512 + 3, FormatSuperMagicom, FormatMultiGameDoctor},
      {64 * MiB, FormatMultiGameDoctor, FormatBinaryImage},
      {300 * MiB + 8191, FormatMultiGameDoctor, FormatSuperMagicom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.size << " bytes, " << int{c.from} << " to " << int{c.to});
    const bool strip = c.from == FormatSuperMagicom;
    const bool add = c.to == FormatSuperMagicom;
    const std::string source = strip ? "GAME.SMC" : "GAME.MGD";
    StampedFile(source, c.size);
    RecordedProgress progress;

    const ConvertResult r = ConvertImage(Request(source, c.from, c.to), progress);

    ASSERT_EQ(r.Outcome, ConvertOutcome::Written);
    const std::int64_t data = c.size - (strip ? 512 : 0);
    EXPECT_EQ(progress.marks, BlockCopyMarks(c.size, add ? 512 : 0, data));
    EXPECT_EQ(progress.begun, 1);
    EXPECT_GE(progress.chunks, data / CopyChunkSize);
    EXPECT_EQ(std::filesystem::file_size(r.TargetName),
              static_cast<std::uintmax_t>(data + (add ? 512 : 0)));
    EXPECT_TRUE(SameBytes(source, strip ? 512 : 0, r.TargetName, add ? 512 : 0));
    if (add) {
      Bytes header(512);
      const int fd = ::open(r.TargetName.c_str(), O_RDONLY);
      ASSERT_EQ(::read(fd, header.data(), 512), 512);
      ::close(fd);
      Bytes expected(512, 0);
      const std::int64_t blocks = (data + 8191) / 8192;
      expected[0] = static_cast<std::uint8_t>(blocks & 0xFF);
      expected[1] = static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
      EXPECT_EQ(header, expected);
    }
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

// With no bar to show the cells, the copy is cut at nothing but the buffer's size: a file of
// 256 KiB goes in one chunk where the bar's cells cut it into 21; the bytes are the same.
TEST_F(ConvertTest, WithNoBarTheCopyIsCutOnlyAtTheBuffersSize) {
  for (const std::int64_t size : {std::int64_t{256} * 1024, 3 * MiB + 512 + 100}) {
    SCOPED_TRACE(size);
    StampedFile("GAME.SMC", size);
    RecordedProgress progress;
    progress.showsCells = false;

    const ConvertResult r =
        ConvertImage(Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress);

    ASSERT_EQ(r.Outcome, ConvertOutcome::Written);
    EXPECT_EQ(progress.chunks, (size - 512 + CopyChunkSize - 1) / CopyChunkSize);
    EXPECT_EQ(progress.marks.back(), 20);
    EXPECT_TRUE(SameBytes("GAME.SMC", 512, r.TargetName, 0));
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

// Told to stop between two chunks, the copy ends there with nothing written under any name, in
// every layout and whether or not the target had an older file.
TEST_F(ConvertTest, AStopBetweenChunksEndsTheCopyAndLeavesNothing) {
  const Bytes oldTarget(3000, 0xAB);
  for (const bool old : {false, true}) {
    for (const ImageFormat to : {FormatSuperMagicom, FormatBinaryImage}) {
      SCOPED_TRACE(::testing::Message() << "old target " << old << ", to " << int{to});
      StampedFile("GAME.MGD", 3 * MiB);
      const std::string target = to == FormatSuperMagicom ? "GAME.SMC" : "GAME.BIN";
      if (old) {
        ASSERT_TRUE(mkimage::WriteFile(target, oldTarget));
      }
      RecordedProgress progress;
      progress.stopAt = 2;

      const ConvertResult r =
          ConvertImage(Request("GAME.MGD", FormatMultiGameDoctor, to), progress);

      EXPECT_EQ(r.Outcome, ConvertOutcome::Interrupted);
      EXPECT_EQ(progress.chunks, 2);
      std::vector<std::string> want = {"GAME.MGD"};
      if (old) want.insert(want.begin() + (target < "GAME.MGD" ? 0 : 1), target);
      EXPECT_EQ(Entries(), want);
      if (old) {
        EXPECT_EQ(ReadBytes(target), oldTarget);
      }
      for (const auto& name : Entries()) std::filesystem::remove(name);
    }
  }
}

// A plan that leaves out a cell or cuts past one would show here for every size at once.
TEST(ProgressCuts, CutsAtEveryFirstMarkAndNowhereElseButTheChunkLimit) {
  for (std::int64_t size : {std::int64_t{32768}, Mbit + 3000, 7 * MiB + 5}) {
    for (std::int64_t header : {std::int64_t{0}, std::int64_t{512}}) {
      SCOPED_TRACE(::testing::Message() << size << " header " << header);
      const ProgressCuts cuts(header, size, size);
      std::vector<int> marks;
      std::int64_t pos = 0;
      while (pos < size) {
        const std::int64_t cut = cuts.NextCut(pos, MiB);
        ASSERT_GT(cut, pos);
        ASSERT_LE(cut - pos, MiB);
        ASSERT_TRUE(cut % 8192 == 0 || cut == size) << cut;
        if (marks.empty() || cuts.CellAt(cut) != marks.back()) {
          marks.push_back(cuts.CellAt(cut));
        } else {
          EXPECT_TRUE(cut - pos == MiB || cut == size) << "a cut without a mark at " << cut;
        }
        pos = cut;
      }
      marks.push_back(cuts.CellAt(pos));
      EXPECT_EQ(marks, BlockCopyMarks(size, header, size));
    }
  }
}

}  // namespace
}  // namespace vornis::convert_test
