// Conversions the engine refuses before it writes anything.

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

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

}  // namespace
}  // namespace vornis::convert_test
