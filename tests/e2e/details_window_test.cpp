// F3 on an image: the details window over the main screen, matched against a database given on
// the command line, and the screen after it.
#include "db/image_hashes.h"
#include "tests/e2e/scenario.h"
#include "tests/support/dat_writer.h"

namespace vornis::e2e {
namespace {

using E2eDetailsWindow = Scenario;

TEST_F(E2eDetailsWindow, F3ShowsTheMatchAndAnyKeyPutsTheScreenBack) {
  const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(StarFox());
  ImageHasher hasher;
  hasher.Feed(std::span(bytes).subspan(512));
  const Hashes h = hasher.Finish().Image;
  ASSERT_TRUE(dir.AddFile(
      "games.dat", test::LogiqxDat({{"Star Fox (Test Print)",
                                     {{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1), 0}}}})));
  SessionOptions o = VornisIn(dir);
  o.Args = {"--dat", "games.dat"};
  Start(o);
  const std::vector<std::string> labels = {"../",   "CONTRA3.MGD", "games.dat",
                                           "MORE/", "README.TXT",  "STARFOX.SMC"};
  ASSERT_TRUE(Select(*s, "STARFOX.SMC", labels)) << Explain(*s, "STARFOX.SMC highlighted");
  const std::string before = Snapshot(s->Screen(), 2, 25), beforeDump = s->Dump();
  s->Press(Key::F3);
  const auto shown = [](const TerminalScreen& t) {
    return TextAt(t, 9, 12, 37) == "    Database: Star Fox (Test Print)  " &&
           TextAt(t, 26, 22, 27) == " Press any key to continue " && TextAt(t, 73, 23, 1) == "╜";
  };
  ASSERT_TRUE(s->WaitFor(shown)) << Explain(*s, "the details window");
  const TerminalScreen& t = s->Screen();
  EXPECT_EQ(TextAt(t, 9, 4, 25), "   File Name: STARFOX.SMC");
  EXPECT_EQ(TextAt(t, 9, 9, 54), "       SHA-1: " + Sha1Text(h.Sha1));
  EXPECT_EQ(TextAt(t, 9, 13, 23), "        From: games.dat");
  EXPECT_EQ(TextAt(t, 9, 14, 44), "      Status: verified (size, CRC-32, SHA-1)");
  EXPECT_EQ(TextAt(t, 8, 3, 1) + TextAt(t, 73, 3, 1) + TextAt(t, 8, 23, 1) + TextAt(t, 73, 23, 1),
            "╓╖╙╜");
  EXPECT_EQ(RunAttr(t, 9, 12, 64), 0x5F);
  EXPECT_EQ(RunAttr(t, 8, 23, 66), 0x5E);

  s->Type("x");
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& now) { return Snapshot(now, 2, 25) == before; }))
      << Explain(*s, "the main screen as before the window") << "before:\n"
      << beforeDump;
}

}  // namespace
}  // namespace vornis::e2e
