// Copies made one after another and flushed together (ConvertBatch): none has a name before
// the flush, each comes out as ConvertImage would make it, a refusal or a target taken meanwhile
// touches only its own copy, and a batch dropped unflushed leaves nothing behind. Also the
// kernel's copy of a shifted image where the files are in memory (tmpfs).

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/convert/convert_fixture.h"

namespace vornis::convert_test {
namespace {

constexpr long TmpfsMagic = 0x01021994;

// Each headered image's bytes after its copier header.
Bytes Stripped(const Bytes& image) {
  return Bytes(image.begin() + 512, image.end());
}

// The copy of the batch's first image has no name while it waits: where it gets one at once
// (no unnamed files on this file system), the batch flushes each copy alone, as it must.
bool WaitsUnnamed(const ConvertBatch& batch) {
  return !batch.ShouldFlush();
}

TEST_F(ConvertTest, ABatchNamesNoCopyBeforeItsFlushAndEachComesOutWhole) {
  std::vector<Bytes> images;
  for (int i = 0; i < 3; ++i)
    images.push_back(Image("G" + std::to_string(i) + ".SMC", mkimage::ImageOfMbit(1 + i, true)));
  ConvertBatch batch;
  RecordedProgress progress;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "G" + std::to_string(i) + ".SMC";
    EXPECT_FALSE(
        batch.Add(Request(name, FormatSuperMagicom, FormatMultiGameDoctor), progress).has_value());
    if (i == 0 && !WaitsUnnamed(batch)) GTEST_SKIP() << "no unnamed files here";
  }
  // Made, but not a name among them yet.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"G0.SMC", "G1.SMC", "G2.SMC"}));
  EXPECT_EQ(progress.begun, 3);

  const std::vector<ConvertResult> results = batch.Flush();

  ASSERT_EQ(results.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i].Outcome, ConvertOutcome::Written);
    EXPECT_EQ(results[i].TargetName, "G" + std::to_string(i) + ".MGD");
    EXPECT_EQ(ReadBytes(results[i].TargetName), Stripped(images[i]));
  }
  EXPECT_TRUE(batch.Empty());
  EXPECT_TRUE(batch.Flush().empty());
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"G0.MGD", "G0.SMC", "G1.MGD", "G1.SMC", "G2.MGD", "G2.SMC"}));
}

TEST_F(ConvertTest, ABatchDroppedUnflushedLeavesNothingAndTheOldTargetsAlone) {
  Image("A.SMC", mkimage::ImageOfMbit(1, true));
  Image("B.MGD", mkimage::ImageOfMbit(1, false));
  const Bytes old(1000, 0x5A);
  ASSERT_TRUE(mkimage::WriteFile("A.MGD", old));
  {
    ConvertBatch batch;
    RecordedProgress progress;
    EXPECT_FALSE(batch.Add(Request("A.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress)
                     .has_value());
    if (!WaitsUnnamed(batch)) GTEST_SKIP() << "no unnamed files here";
    EXPECT_FALSE(batch.Add(Request("B.MGD", FormatMultiGameDoctor, FormatSuperMagicom), progress)
                     .has_value());
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC", "B.MGD"}));
  EXPECT_EQ(ReadBytes("A.MGD"), old);
}

TEST_F(ConvertTest, InABatchARefusalIsToldAtOnceAndATargetTakenMeanwhileOnlyAtTheFlush) {
  const Bytes a = Image("A.SMC", mkimage::ImageOfMbit(1, true));
  Image("B.SMC", mkimage::ImageOfMbit(1, true));
  const Bytes c = Image("C.SMC", mkimage::ImageOfMbit(2, true));
  Image("D.SMC", mkimage::ImageOfMbit(1, true));
  ASSERT_TRUE(mkimage::WriteFile("D.MGD", Bytes(10, 1)));
  const ConvertPlacement keep{".", false};
  ConvertBatch batch;
  RecordedProgress progress;
  EXPECT_FALSE(
      batch.Add(Request("A.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress, keep)
          .has_value());
  if (!WaitsUnnamed(batch)) GTEST_SKIP() << "no unnamed files here";
  EXPECT_FALSE(
      batch.Add(Request("B.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress, keep)
          .has_value());
  // Taken before the copy: refused at once, nothing made for it.
  const std::optional<ConvertResult> d =
      batch.Add(Request("D.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress, keep);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Outcome, ConvertOutcome::RefusedTargetExists);
  EXPECT_FALSE(
      batch.Add(Request("C.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress, keep)
          .has_value());
  // Taken after B's copy was made, before its name: B's copy goes, the file stays.
  { std::ofstream("B.MGD") << "mine\n"; }

  const std::vector<ConvertResult> results = batch.Flush();

  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].Outcome, ConvertOutcome::Written);
  EXPECT_EQ(results[1].Outcome, ConvertOutcome::RefusedTargetExists);
  EXPECT_EQ(results[2].Outcome, ConvertOutcome::Written);
  EXPECT_EQ(ReadBytes("A.MGD"), Stripped(a));
  EXPECT_EQ(ReadBytes("B.MGD"), (Bytes{'m', 'i', 'n', 'e', '\n'}));
  EXPECT_EQ(ReadBytes("C.MGD"), Stripped(c));
  EXPECT_EQ(ReadBytes("D.MGD"), Bytes(10, 1));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC", "B.MGD", "B.SMC", "C.MGD",
                                                 "C.SMC", "D.MGD", "D.SMC"}));
}

TEST_F(ConvertTest, ABatchAsksForItsFlushOnceEnoughFilesOrBytesWait) {
  ConvertBatch batch;
  RecordedProgress progress;
  for (std::size_t i = 0; i < ConvertBatch::MaxWaitingFiles; ++i) {
    const std::string name = "G" + std::to_string(i) + ".MGD";
    Image(name, mkimage::ImageOfMbit(1, false));
    ASSERT_FALSE(batch.ShouldFlush()) << i;
    ASSERT_FALSE(
        batch.Add(Request(name, FormatMultiGameDoctor, FormatSuperMagicom), progress).has_value());
    if (i == 0 && !WaitsUnnamed(batch)) GTEST_SKIP() << "no unnamed files here";
  }
  EXPECT_TRUE(batch.ShouldFlush());
  const std::vector<ConvertResult> results = batch.Flush();
  ASSERT_EQ(results.size(), ConvertBatch::MaxWaitingFiles);
  for (const ConvertResult& r : results) EXPECT_EQ(r.Outcome, ConvertOutcome::Written);
  EXPECT_FALSE(batch.ShouldFlush());

  // One large image is enough bytes by itself (a sparse file: the copy reads its holes).
  {
    std::ofstream big("BIG.MGD", std::ios::binary);
    big.seekp(ConvertBatch::MaxWaitingBytes - 1);
    big.put('\x7F');
  }
  EXPECT_FALSE(batch.Add(Request("BIG.MGD", FormatMultiGameDoctor, FormatBinaryImage), progress)
                   .has_value());
  EXPECT_TRUE(batch.ShouldFlush());
  ASSERT_EQ(batch.Flush().size(), 1u);
  EXPECT_EQ(std::filesystem::file_size("BIG.ROM"),
            static_cast<std::uintmax_t>(ConvertBatch::MaxWaitingBytes));
}

// One copy of a batch fails midway (a file size limit lets its write store only part of it),
// over an old copy it must not touch: it alone fails, at once, and leaves nothing; the copies
// before and after it wait, are named at the flush and are whole. The child reports each
// outcome in the order the copies were added, then the failed one's site.
TEST_F(ConvertTest, InABatchACopyThatFailsMidwayLeavesNothingAndTheOthersWhole) {
  const Bytes a = Image("A.SMC", mkimage::ImageOfMbit(1, true));
  Image("BIG.SMC", mkimage::ImageOfMbit(8, true));
  const Bytes c = Image("C.SMC", mkimage::ImageOfMbit(2, true));
  const Bytes old(5000, 0x33);
  ASSERT_TRUE(mkimage::WriteFile("BIG.MGD", old));
  const std::vector<std::string> names{"A.SMC", "BIG.SMC", "C.SMC"};
  std::vector<ConvertRequest> requests;
  for (const std::string& name : names)
    requests.push_back(Request(name, FormatSuperMagicom, FormatMultiGameDoctor));

  const test::ChildResult r = test::RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Above the small images, a quarter of the large one.
    const rlimit limit{2 * 128 * 1024 + 4096, 2 * 128 * 1024 + 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ChildCannotRun);
    ConvertBatch batch;
    RecordedProgress progress;
    std::string told;
    for (const ConvertRequest& request : requests) {
      const std::optional<ConvertResult> now = batch.Add(request, progress);
      if (now)
        told += std::string(now->Outcome == ConvertOutcome::FileError ? "failed" : "other") +
                " at " + std::to_string(now->Site) + "; ";
      else
        told += "waits; ";
    }
    for (const ConvertResult& done : batch.Flush())
      told += done.Outcome == ConvertOutcome::Written ? "written " + done.TargetName + "; "
                                                      : std::string("not written; ");
    std::printf("%s", told.c_str());
  });

  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot set a file size limit";
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.stdoutText, "waits; failed at " + std::to_string(SiteWriteData) +
                              "; waits; written A.MGD; written C.MGD; ");
  EXPECT_EQ(ReadBytes("A.MGD"), Stripped(a));
  EXPECT_EQ(ReadBytes("BIG.MGD"), old);
  EXPECT_EQ(ReadBytes("C.MGD"), Stripped(c));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"A.MGD", "A.SMC", "BIG.MGD", "BIG.SMC", "C.MGD", "C.SMC"}));
}

// In memory the kernel copies a shifted image too (the copy moves every byte by 512 within
// its page): byte for byte what the buffer's copy gives on a disk, both ways, at sizes that end
// inside a page and past the buffer's size.
TEST(ConvertInMemory, AShiftedCopyOnTmpfsIsByteForByte) {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) != 0 || static_cast<long>(fs.f_type) != TmpfsMagic ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no writable tmpfs at /dev/shm";
  std::string dir = "/dev/shm/vornis-test-XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const bool headered : {true, false}) {
    for (const std::int64_t extra : {std::int64_t{0}, std::int64_t{1000}}) {
      SCOPED_TRACE(::testing::Message() << "headered " << headered << ", extra " << extra);
      const std::string source = headered ? "GAME.SMC" : "GAME.MGD";
      Bytes bytes = mkimage::ImageBytes(mkimage::ImageOfMbit(24, headered));
      for (std::int64_t i = 0; i < extra; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
      for (std::size_t i = 0; i < bytes.size(); i += 4093)
        bytes[i] = static_cast<std::uint8_t>(i >> 12);
      ASSERT_TRUE(mkimage::WriteFile(source, bytes));
      const ImageFormat from = headered ? FormatSuperMagicom : FormatMultiGameDoctor;
      const ImageFormat to = headered ? FormatMultiGameDoctor : FormatSuperMagicom;

      const ConvertResult r = Convert(Request(source, from, to));

      ASSERT_EQ(r.Outcome, ConvertOutcome::Written);
      const Bytes copy = ReadBytes(r.TargetName);
      if (headered) {
        EXPECT_TRUE(copy == Stripped(bytes));
      } else {
        ASSERT_EQ(copy.size(), bytes.size() + 512);
        EXPECT_TRUE(Bytes(copy.begin() + 512, copy.end()) == bytes);
      }
      std::filesystem::remove(source);
      std::filesystem::remove(r.TargetName);
    }
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vornis::convert_test
