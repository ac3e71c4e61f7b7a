#include <map>

#include "cart/cart_info.h"
#include "convert/convert_image.h"
#include "tests/convert/convert_fixture.h"
#include "ui/toolkit.h"

namespace vornis::convert_test {
namespace {

std::map<std::string, Bytes> Contents() {
  std::map<std::string, Bytes> files;
  for (const auto& name : Entries()) files[name] = ReadBytes(name);
  return files;
}

// Writing the target would truncate the file being read; the box says so and nothing changes.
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
    CartInfo.RomSizeMbit = 1;
    const auto before = Contents();

    Screen shown;
    bool waited = false;
    toolkit_.Console.OnWait = [&] {
      if (!waited) shown = Toolkit::TheScreen();
      waited = true;
    };
    toolkit_.Console.Push(13);
    const int flushes = toolkit_.Console.Flushes();

    ConvertImage(c.source, c.from, c.to);

    ASSERT_TRUE(waited) << "no box was shown";
    const std::string screen = shown.Dump();
    EXPECT_NE(screen.find(" Convert Error: "), std::string::npos) << screen;
    EXPECT_NE(screen.find("This image already has the"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Nothing was written."), std::string::npos) << screen;
    EXPECT_EQ(Contents(), before) << "the files changed, or a temporary file was left";
    EXPECT_GT(toolkit_.Console.Flushes(), flushes);
    toolkit_.Console.OnWait = nullptr;
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

}  // namespace
}  // namespace vornis::convert_test
