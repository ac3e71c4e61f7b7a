#include "tests/e2e/scenario.h"

namespace vornis::e2e {

mkimage::ImageRecipe StarFox() {
  mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(2, true);
  recipe.Name = "STAR FOX";
  recipe.RomType = 1;
  recipe.RamSizeCode = 3;
  recipe.MakerHigh = 0x00;
  recipe.MakerLow = 0x01;
  recipe.Version = 1;
  return recipe;
}

void Scenario::SetUp() {
  ASSERT_FALSE(dir.Path().empty());
  ASSERT_TRUE(dir.AddImage("STARFOX.SMC", StarFox()));
  ASSERT_TRUE(dir.AddImage("CONTRA3.MGD", mkimage::ImageOfMbit(2, false)));
  ASSERT_TRUE(dir.AddFile("README.TXT", "not an image\n"));
  ASSERT_TRUE(dir.AddDir("MORE"));
}

void Scenario::Start(const SessionOptions& o, Origin origin) {
  s = std::make_unique<PtySession>(o);
  ASSERT_TRUE(s->Started()) << s->Error();
  ASSERT_TRUE(s->WaitFor([origin](const TerminalScreen& t) { return MainScreenShown(t, origin); }))
      << Explain(*s, "the main screen");
}

}  // namespace vornis::e2e
