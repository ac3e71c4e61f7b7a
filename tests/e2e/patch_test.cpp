// P on an image in the real program: the patch made for it offered first, OK applies it, the
// box tells the result and the list comes back with the patched copy highlighted.
#include <string>
#include <vector>

#include "tests/e2e/scenario.h"
#include "tests/support/patch_writer.h"

namespace vornis::e2e {
namespace {

using E2ePatch = Scenario;

TEST_F(E2ePatch, PAppliesThePatchMadeForTheImage) {
  const std::vector<std::uint8_t> file = mkimage::ImageBytes(StarFox());
  const test::Bytes plain(file.begin() + 512, file.end());
  test::Bytes target = plain;
  target[0x1234] ^= 0xFF;
  ASSERT_TRUE(mkimage::WriteFile(dir / "FIX.BPS", test::BpsWriter(plain, target.size())
                                                      .SourceRead(0x1234)
                                                      .TargetRead({target[0x1234]})
                                                      .SourceCopy(target.size() - 0x1235, 0x1235)
                                                      .End(target)));
  Start();
  const std::vector<std::string> labels = {"../",   "CONTRA3.MGD", "FIX.BPS",
                                           "MORE/", "README.TXT",  "STARFOX.SMC"};
  ASSERT_TRUE(Select(*s, "STARFOX.SMC", labels)) << Explain(*s, "STARFOX.SMC highlighted");
  s->Type("P");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 5, 80).find(" Patch: STARFOX.SMC") != std::string::npos &&
           TextAt(t, 1, 8, 80).find("FIX.BPS BPS, for this image") != std::string::npos;
  })) << Explain(*s, "the patch dialog offering FIX.BPS first");
  s->Press(Key::F10);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    for (int row = 1; row <= 25; ++row)
      if (TextAt(t, 1, row, 80).find("STARFOX.SMC + FIX.BPS -> STARFOX (patched).SMC") !=
          std::string::npos)
        return true;
    return false;
  })) << Explain(*s, "the box telling the result");
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return MainScreenShown(t) &&
           TextAt(t, 1, 22, 80).find("STARFOX (patched).SMC") != std::string::npos;
  })) << Explain(*s, "the list with the patched copy highlighted");
  test::Bytes expected(file.begin(), file.begin() + 512);
  expected.insert(expected.end(), target.begin(), target.end());
  EXPECT_EQ(dir.Read("STARFOX (patched).SMC"), expected);
}

}  // namespace
}  // namespace vornis::e2e
