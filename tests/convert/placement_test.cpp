// Where the copy goes, and a copy that must not replace anything: the command line's requests.

#include <unistd.h>

#include <fstream>

#include "tests/convert/convert_fixture.h"

namespace vornis::convert_test {
namespace {

// Puts a file under the target's name once the engine has looked and is copying.
class LateArrival final : public ConvertProgress {
 public:
  explicit LateArrival(std::string name) : name_(std::move(name)) {}
  void Begin() override { std::ofstream(name_) << "late\n"; }
  void Mark(int) override {}

 private:
  std::string name_;
};

TEST_F(ConvertTest, WithoutReplaceATargetThatAppearsDuringTheCopyStays) {
  const Bytes source = Image("A.SMC", mkimage::ImageOfMbit(2, true));
  LateArrival progress("A.MGD");
  const ConvertResult r = ConvertImage(Request("A.SMC", FormatSuperMagicom, FormatMultiGameDoctor),
                                       progress, ConvertPlacement{".", false});
  EXPECT_EQ(r.Outcome, ConvertOutcome::RefusedTargetExists);
  EXPECT_EQ(ReadBytes("A.MGD"), (Bytes{'l', 'a', 't', 'e', '\n'}));
  EXPECT_EQ(ReadBytes("A.SMC"), source);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A.MGD", "A.SMC"}));
}

TEST_F(ConvertTest, ATargetDirectoryTakesTheCopyAndItsTemporaryFile) {
  ASSERT_EQ(::mkdir("in.d", 0755), 0);
  ASSERT_EQ(::mkdir("out", 0755), 0);
  const Bytes source = Image("in.d/game", mkimage::ImageOfMbit(1, false));
  RecordedProgress progress;
  const ConvertResult r = ConvertImage(
      Request("in.d/game", FormatMultiGameDoctor, FormatBinaryImage), progress, {"out", true});
  EXPECT_EQ(r.Outcome, ConvertOutcome::Written);
  // The base is the file's own name, never cut at a dot of its directory.
  EXPECT_EQ(r.TargetName, "out/game.rom");
  EXPECT_EQ(ReadBytes("out/game.rom"), source);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"in.d", "out"}));
  ASSERT_EQ(::chdir("out"), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"game.rom"}));
  ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace
}  // namespace vornis::convert_test
