// C on an image, confirmed in the dialog: the converted file on disk and in the list.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

using E2eConvert = Scenario;

// Highlights name and presses C: true once the conversion dialog for it stands.
testing::AssertionResult OpenConversionDialog(PtySession& s, const std::string& name,
                                              const std::vector<std::string>& labels) {
  if (!Select(s, name, labels))
    return testing::AssertionFailure() << Explain(s, name + " highlighted");
  s.Type("C");
  const std::string title = " Convert: " + name;
  if (!s.WaitFor([&](const TerminalScreen& t) {
        return TextAt(t, 1, 5, 80).find(title) != std::string::npos;
      }))
    return testing::AssertionFailure() << Explain(s, "the conversion dialog");
  return testing::AssertionSuccess();
}

TEST_F(E2eConvert, HeaderedImageToMgdWithAltO) {
  Start();
  ASSERT_TRUE(OpenConversionDialog(*s, "STARFOX.SMC", Labels));
  s->Alt('o');
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return MainScreenShown(t) && ListedOrder(t, {"STARFOX.MGD"}).size() == 1;
  })) << Explain(*s, "STARFOX.MGD in the list");

  EXPECT_EQ(RunAttr(s->Screen(), 12, 24, 55), 79) << "the status line after a conversion";
  const auto image = mkimage::ImageBytes(StarFox());
  const auto converted = dir.Read("STARFOX.MGD");
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->size(), image.size() - 512);
  EXPECT_TRUE(std::equal(converted->begin(), converted->end(), image.begin() + 512));
  EXPECT_EQ(dir.Read("STARFOX.SMC"), image) << "the source stays as it was";
}

// A 24 Mbit image gets a copier header that counts its 384 blocks of 8 KiB in two bytes.
TEST_F(E2eConvert, HeaderlessImageGetsAHeaderCountingItsBlocks) {
  const mkimage::ImageRecipe big = mkimage::ImageOfMbit(24, false);
  ASSERT_TRUE(dir.AddImage("BIG.MGD", big));
  std::vector<std::string> labels = Labels;
  labels.push_back("BIG.MGD");
  Start();
  ASSERT_TRUE(OpenConversionDialog(*s, "BIG.MGD", labels));
  s->Alt('o');
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return MainScreenShown(t) && ListedOrder(t, {"BIG.SMC"}).size() == 1;
  })) << Explain(*s, "BIG.SMC in the list");

  const auto image = mkimage::ImageBytes(big);
  const auto converted = dir.Read("BIG.SMC");
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->size(), image.size() + 512);
  EXPECT_EQ((*converted)[0], 0x80);
  EXPECT_EQ((*converted)[1], 0x01);
  EXPECT_TRUE(std::all_of(converted->begin() + 2, converted->begin() + 512,
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(converted->begin() + 512, converted->end(), image.begin()));
}

// Ctrl+C while a long copy runs ends the program as in a key wait, and the copy leaves nothing:
// no temporary file, and the file the copy would have replaced as it was.
TEST_F(E2eConvert, CtrlCDuringALongCopyEndsWith255AndLeavesTheOldTarget) {
  mkimage::ImageRecipe huge = mkimage::ImageOfMbit(32768, true);  // 4 GiB, mostly holes
  huge.Sparse = true;
  ASSERT_TRUE(dir.AddImage("HUGE.SMC", huge));
  ASSERT_TRUE(dir.AddFile("HUGE.MGD", "old"));
  std::vector<std::string> labels = Labels;
  labels.insert(labels.end(), {"HUGE.SMC", "HUGE.MGD"});
  Start();
  ASSERT_TRUE(OpenConversionDialog(*s, "HUGE.SMC", labels));
  s->Alt('o');
  // HUGE.MGD is there: the copy replaces it only once the user says so.
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return t.Dump().find("HUGE.MGD already exists") != std::string::npos;
  })) << Explain(*s, "the question before HUGE.MGD is replaced");
  s->Type("r");
  // The first mark of the progress bar: the copy has begun.
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 20, 12, 13) == "Processing: \u2593";
  })) << Explain(*s, "the copy under way");
  s->Ctrl('c');
  const auto status = s->WaitExit();
  ASSERT_TRUE(status) << Explain(*s, "the program's end");
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 255);
  EXPECT_EQ(s->Screen().Text(1, 1, 2), "^C") << s->Screen().Dump();
  const auto old = dir.Read("HUGE.MGD");
  ASSERT_TRUE(old);
  EXPECT_EQ(std::string(old->begin(), old->end()), "old");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {"HUGE.MGD", "HUGE.SMC"};
  std::vector<std::string> left;
  for (const std::string& name : names)
    if (name.starts_with("HUGE") || name.starts_with(".vornis")) left.push_back(name);
  EXPECT_EQ(left, expected) << "no temporary file and no other copy left";
}

}  // namespace
}  // namespace vornis::e2e
