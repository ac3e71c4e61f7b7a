#include "tests/e2e/scenario.h"

namespace vornis::e2e {

mkimage::ImageSpec StarFox() {
  mkimage::ImageSpec spec = mkimage::ImageOfMbit(2, true);
  spec.Name = "STAR FOX";
  spec.RomType = 1;
  spec.RamSizeCode = 3;
  spec.MakerHigh = 0x00;
  spec.MakerLow = 0x01;
  spec.Version = 1;
  return spec;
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
