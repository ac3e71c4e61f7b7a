// Conversions the engine refuses before it writes anything.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <utility>

#include "tests/convert/convert_fixture.h"

namespace vornis::convert_test {
namespace {

// Writing the target would truncate the file being read.
TEST_F(ConvertTest, RefusesATargetThatIsTheSourceItself) {
  struct Case {
    const char* label;
    const char* source;
    bool headered;
    ImageFormat from, to;
    const char* otherName;  // a second name of the source's file, or null
    bool symlink;           // the source is a symbolic link to otherName
  };
  const Case cases[] = {
      {"headerless X.ROM to ROM", "X.ROM", false, FormatMultiGameDoctor, FormatBinaryImage, nullptr,
       false},
      {"headerless X.SMC to SMC", "X.SMC", false, FormatMultiGameDoctor, FormatSuperMagicom,
       nullptr, false},
      {"headered X.MGD to MGD", "X.MGD", true, FormatSuperMagicom, FormatMultiGameDoctor, nullptr,
       false},
      {"hard link at the target", "A.SMC", true, FormatSuperMagicom, FormatMultiGameDoctor, "A.MGD",
       false},
      {"source a link to the target", "a.smc", true, FormatSuperMagicom, FormatMultiGameDoctor,
       "a.mgd", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string file = c.symlink ? c.otherName : c.source;
    Image(file, mkimage::ImageOfMbit(1, c.headered));
    if (c.otherName && c.symlink) std::filesystem::create_symlink(c.otherName, c.source);
    if (c.otherName && !c.symlink) std::filesystem::create_hard_link(c.source, c.otherName);
    const auto before = Contents();
    RecordedProgress progress;

    const ConvertResult r = ConvertImage(Request(c.source, c.from, c.to), progress);

    EXPECT_EQ(r.Outcome, ConvertOutcome::RefusedSameFile);
    EXPECT_EQ(progress.begun, 0);
    EXPECT_EQ(Contents(), before) << "the files changed, or a temporary file was left";
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

// Between the probe and the conversion the name came to lead elsewhere: only the file the
// probe read, with the size it saw, is ever copied. A source cut short is a read error.
TEST_F(ConvertTest, CopiesOnlyTheFileTheProbeRead) {
  struct Case {
    const char* label;
    std::function<void()> change;  // what happens to GAME.MGD after the probe
    ConvertOutcome outcome;
    int dosError;
  };
  const Case cases[] = {
      {"replaced by a link to another file",
       [] {
         ASSERT_TRUE(mkimage::WriteFile("SECRET", Bytes(std::size_t{Mbit}, 0x5E)));
         std::filesystem::remove("GAME.MGD");
         std::filesystem::create_symlink("SECRET", "GAME.MGD");
       },
       ConvertOutcome::RefusedNotProbedFile, 0},
      {"replaced by another file of the same size",
       [] {
         ASSERT_TRUE(mkimage::WriteFile("OTHER", Bytes(std::size_t{Mbit}, 0x0E)));
         std::filesystem::rename("OTHER", "GAME.MGD");
       },
       ConvertOutcome::RefusedNotProbedFile, 0},
      {"replaced by a FIFO",
       [] {
         std::filesystem::remove("GAME.MGD");
         ASSERT_EQ(::mkfifo("GAME.MGD", 0644), 0);
       },
       ConvertOutcome::RefusedNotProbedFile, 0},
      {"grown", [] { ASSERT_EQ(::truncate("GAME.MGD", Mbit + 8192), 0); },
       ConvertOutcome::RefusedNotProbedFile, 0},
      {"emptied", [] { ASSERT_EQ(::truncate("GAME.MGD", 0), 0); }, ConvertOutcome::FileError, 100},
      {"cut short", [] { ASSERT_EQ(::truncate("GAME.MGD", 65536), 0); }, ConvertOutcome::FileError,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Image("GAME.MGD", mkimage::ImageOfMbit(1, false));
    const Bytes oldTarget(30000, 0xAB);
    ASSERT_TRUE(mkimage::WriteFile("GAME.SMC", oldTarget));
    const ConvertRequest request = Request("GAME.MGD", FormatMultiGameDoctor, FormatSuperMagicom);
    c.change();
    const auto before = Contents();

    const ConvertResult r = Convert(request);

    EXPECT_EQ(r.Outcome, c.outcome);
    EXPECT_EQ(r.DosError, c.dosError);
    if (c.dosError != 0) {
      EXPECT_EQ(r.Site, SiteReadSource);
    }
    EXPECT_EQ(Contents(), before) << "the files changed, or a temporary file was left";
    EXPECT_EQ(ReadBytes("GAME.SMC"), oldTarget);
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

// One byte of the file written in place: the same file, the same size.
void RewriteByte(const char* name, std::int64_t at) {
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
  const std::uint8_t byte = 0x5A;
  ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
  ::close(fd);
}

// A progress that changes the source once, at the first chunk's end.
class ChangingProgress final : public ConvertProgress {
 public:
  explicit ChangingProgress(std::function<void()> change) : change_(std::move(change)) {}
  void Mark(int) override {}
  bool BetweenChunks() override {
    if (change_) std::exchange(change_, nullptr)();
    return true;
  }

 private:
  std::function<void()> change_;
};

// A source written to in place while it is copied, its size kept, would give a copy of neither
// version: it is refused and nothing is written. One that only loses its name or changes its
// modes holds the same bytes and is copied. Before, the mixed copy was reported written.
TEST_F(ConvertTest, ASourceWrittenInPlaceDuringTheCopyIsRefused) {
  const auto rewrite = [](std::int64_t at) { return [at] { RewriteByte("GAME.SMC", at); }; };
  const struct {
    const char* Label;
    std::function<void()> Change;
    ConvertOutcome Outcome;
  } cases[] = {
      {"a byte already copied", rewrite(600), ConvertOutcome::RefusedSourceChanged},
      {"a byte not yet copied", rewrite(4 * Mbit), ConvertOutcome::RefusedSourceChanged},
      {"its modes changed", [] { ::chmod("GAME.SMC", 0600); }, ConvertOutcome::Written},
      {"its name removed", [] { ::unlink("GAME.SMC"); }, ConvertOutcome::Written},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const Bytes source = Image("GAME.SMC", mkimage::ImageOfMbit(4, true));
    // Its last write long ago: a write now moves the time, however coarse the clock.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "GAME.SMC", old, 0), 0);
    ChangingProgress progress(c.Change);
    const ConvertResult r =
        ConvertImage(Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor), progress);
    EXPECT_EQ(r.Outcome, c.Outcome);
    if (c.Outcome == ConvertOutcome::Written) {
      EXPECT_EQ(ReadBytes("GAME.MGD"), Bytes(source.begin() + 512, source.end()));
    } else {
      EXPECT_FALSE(dir_.Exists("GAME.MGD"));
    }
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

// Written to between the probe and the copy, its size kept: not the file the probe read.
TEST_F(ConvertTest, ASourceWrittenToSinceTheProbeIsRefused) {
  Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "GAME.SMC", old, 0), 0);
  ConvertRequest request = Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);
  request.SourceChanged = old[1];
  RewriteByte("GAME.SMC", 600);
  EXPECT_EQ(Convert(request).Outcome, ConvertOutcome::RefusedNotProbedFile);
  EXPECT_EQ(Entries(), std::vector<std::string>{"GAME.SMC"});
}

}  // namespace
}  // namespace vornis::convert_test
