// An archive in a real terminal: Enter opens it like a directory, Enter on a member shows the
// information window the same bytes show as a file, and C converts the member into a copy
// beside the archive.
#include <algorithm>

#include "tests/e2e/scenario.h"
#include "tests/support/archive_maker.h"

namespace vornis::e2e {
namespace {

using E2eArchive = Scenario;

TEST_F(E2eArchive, EnterOpensItTheMembersWindowAndACopyBesideIt) {
  const std::vector<std::uint8_t> image = mkimage::ImageBytes(StarFox());
  ASSERT_TRUE(test::MakeArchive(dir.PathOf("GAMES.ZIP"), test::ArchiveKind::Zip,
                                {{.Path = "set/STARFOX.SMC", .Data = image}}));
  Start();
  const std::vector<std::string> labels = {"../",   "CONTRA3.MGD", "GAMES.ZIP",
                                           "MORE/", "README.TXT",  "STARFOX.SMC"};
  ASSERT_TRUE(Select(*s, "GAMES.ZIP", labels)) << Explain(*s, "GAMES.ZIP highlighted");
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 2, 80).find("GAMES.ZIP#*") != std::string::npos &&
           ListedOrder(t, {"../", "set/"}).size() == 2;
  })) << Explain(*s, "the archive listed");
  // Two entries: the highlight is found by a search rather than by its look.
  s->Type("/set");
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 22, 80).find(" set/ ") != std::string::npos ||
           TextAt(t, 1, 22, 80).find(" set ") != std::string::npos;
  })) << Explain(*s, "set highlighted");
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 2, 80).find("GAMES.ZIP#set/*") != std::string::npos &&
           ListedOrder(t, {"../", "STARFOX.SMC"}).size() == 2;
  })) << Explain(*s, "the folder inside listed");
  s->Type("/STAR");
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 22, 80).find(" STARFOX.SMC ") != std::string::npos;
  })) << Explain(*s, "STARFOX.SMC highlighted");

  s->Press(Key::Enter);
  const std::vector<std::string> rows = {"   File Name: STARFOX.SMC", "   File Size: 262656 bytes",
                                         " File Format: Super Magicom", "    ROM Name: STAR FOX"};
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 26, 14, 20) == rows[3].substr(0, 20) &&
           TextAt(t, 31, 20, 27) == " Press any key to continue ";
  })) << Explain(*s, "the information window on the member");
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(TextAt(s->Screen(), 26, 11 + static_cast<int>(i), static_cast<int>(rows[i].size())),
              rows[i]);
  s->Type("x");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 31, 20, 27) != " Press any key to continue ";
  })) << Explain(*s, "the window closed");

  s->Type("C");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 5, 80).find(" Convert: STARFOX.SMC") != std::string::npos;
  })) << Explain(*s, "the conversion dialog");
  s->Alt('o');
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 1, 2, 80).find("GAMES.ZIP#set/*") != std::string::npos &&
           RunAttr(t, 12, 24, 55) == 79;
  })) << Explain(*s, "back in the archive after the copy");
  const auto converted = dir.Read("STARFOX.MGD");
  ASSERT_TRUE(converted) << "the copy is beside the archive";
  ASSERT_EQ(converted->size(), image.size() - 512);
  EXPECT_TRUE(std::equal(converted->begin(), converted->end(), image.begin() + 512));
}

// Members named in UTF-8 (the zip's flag set) are listed as a folder lists such names, a hostile
// one as glyphs, and Enter and C work on them. Before, libarchive gave them no name and the
// browser left them out.
TEST_F(E2eArchive, MembersNamedInUtf8AreListedOpenedAndCopied) {
  const std::vector<std::uint8_t> image = mkimage::ImageBytes(StarFox());
  const std::string name = "Pok\xc3\xa9mon \xe2\x98\x85.SMC";
  ASSERT_TRUE(test::MakeArchive(dir.PathOf("GAMES.ZIP"), test::ArchiveKind::Zip,
                                {{.Path = name, .Data = image},
                                 {.Path = "\xc2\x9b"
                                          "41m\xe2\x80\xaeX.SMC",
                                  .Data = image}},
                                {}, test::NameText::AsUtf8));
  Start();
  ASSERT_TRUE(Select(*s, "GAMES.ZIP",
                     {"../", "CONTRA3.MGD", "GAMES.ZIP", "MORE/", "README.TXT", "STARFOX.SMC"}))
      << Explain(*s, "GAMES.ZIP highlighted");
  s->Press(Key::Enter);
  const std::vector<std::string> labels = {"../", name, "\uFFFD41m\uFFFDX.SMC"};
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 1, 2, 80).find("GAMES.ZIP#*") != std::string::npos &&
           ListedOrder(t, labels).size() == labels.size();
  })) << Explain(*s, "both members listed");
  ASSERT_TRUE(Select(*s, name, labels)) << Explain(*s, "the member highlighted");

  s->Press(Key::Enter);
  const std::string row = "   File Name: " + name;
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 26, 11, 27) == row && TextAt(t, 31, 20, 27) == " Press any key to continue ";
  })) << Explain(*s, "the information window on the member");
  s->Type("x");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 31, 20, 27) != " Press any key to continue ";
  })) << Explain(*s, "the window closed");

  s->Type("C");
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 1, 5, 80).find(" Convert: " + name) != std::string::npos;
  })) << Explain(*s, "the conversion dialog");
  s->Alt('o');
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 1, 2, 80).find("GAMES.ZIP#*") != std::string::npos &&
           RunAttr(t, 12, 24, 55) == 79;
  })) << Explain(*s, "back in the archive after the copy");
  // The dialog's rule: a name with small letters gets a small extension.
  const auto converted = dir.Read("Pok\xc3\xa9mon \xe2\x98\x85.mgd");
  ASSERT_TRUE(converted) << "the copy is beside the archive, under the member's name";
  ASSERT_EQ(converted->size(), image.size() - 512);
  EXPECT_TRUE(std::equal(converted->begin(), converted->end(), image.begin() + 512));
}

}  // namespace
}  // namespace vornis::e2e
