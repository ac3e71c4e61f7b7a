// Names that could steer the terminal or break the layout, each tried in the browser (list and
// message line), the information window, the conversion dialog and a conversion. A name is
// bytes: it must show as safe glyphs everywhere, and open and convert by its bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "common/key_code.h"
#include "convert/target_name.h"
#include "tests/robustness/robust_support.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/display_name.h"

namespace vornis::robust {
namespace {

struct NameCase {
  const char* what;
  std::string name;
  bool image;   // probed as an image (else "Not an image")
  bool dialog;  // C opens the dialog (else the error box)
  // How a conversion ends: 0, or the file error it reports.
  int exitCode = 0;
  const char* report = "";
};

const std::vector<NameCase>& Names() {
  static const std::vector<NameCase> cases = {
      {"title escape", "\x1b]2;owned\x07.SMC", true, true},
      {"screen clear and home", "\x1b[2J\x1b[H.SMC", true, true},
      {"terminal reset",
       "\x1b"
       "c.SMC",
       true, true},
      {"mouse reporting on", "\x1b[?1000h.SMC", true, true},
      {"tab, CR, LF, BEL, DEL", "a\tb\rc\nd\x07\x7f.SMC", true, true},
      {"C1 CSI as UTF-8",
       "\xc2\x9b"
       "31m.SMC",
       true, true},
      {"C1 CSI as a raw byte",
       "\x9b"
       "31m.SMC",
       true, true},
      {"Latin-1", "caf\xe9.SMC", true, true},
      {"overlong and stray bytes", "\xc0\x80\xff\xfe\xed\xa0\x80.SMC", true, true},
      {"right-to-left override",
       "evil\xe2\x80\xae"
       "CMS.exe",
       true, true},
      {"two-column characters", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.SMC", true, true},
      {"combining and zero-width", "e\xcc\x81\xe2\x80\x8bx.SMC", true, true},
      {"printf directives", "%s%n%x%99999d.SMC", true, true},
      {"leading dash", "-rf.SMC", true, true},
      {"255 bytes", std::string(251, 'A') + ".SMC", true, true},
      // The target's name would be 259 bytes, longer than a name may be.
      {"255 bytes without a dot", std::string(255, 'B'), true, true, 5,
       "Runtime error 005 at 0003:0003.\n"},
      // Files, not the parent: probed like any other; C refuses them as hidden.
      {"three dots", "...", true, false},
      {"four dots", "....", true, false},
  };
  return cases;
}

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.what;
}

// The keys that put the highlight on the one file: names sort by their bytes, so some come
// before "..", which then is not first.
std::vector<int> OnTheFile(std::vector<int> then) {
  const ProgramRun start = RunKeys({});
  if (start.screen.Text(2, 6, 3) == "  ../") then.insert(then.begin(), KeyRight);
  return then;
}

// The first glyphs of a name that fit in cells columns, as the screen shows them.
std::string ShownPrefix(const std::string& name, int cells) {
  std::u32string glyphs = DisplayName(name);
  std::string out;
  int used = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int width = i + 1 < glyphs.size() && glyphs[i + 1] == WideTail ? 2 : 1;
    if (glyphs[i] == WideTail) continue;
    if (used + width > cells) break;
    AppendUtf8(out, glyphs[i]);
    used += width;
  }
  return out;
}

class HostileNames : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mkimage::WriteImage(GetParam().name, mkimage::ImageOfMbit(1, true)));
    image = mkimage::ImageBytes(mkimage::ImageOfMbit(1, true));
  }
  test::TempDir dir;
  std::vector<std::uint8_t> image;
};

TEST_P(HostileNames, ShowAsSafeGlyphsInTheListAndMessageLine) {
  const NameCase& c = GetParam();
  const ProgramRun r = RunKeys(OnTheFile({}));
  EXPECT_EQ(UnsafeCell(r.screen), "") << r.screen.Dump();
  // The list column and the message line both start with the name's first glyphs (a name
  // longer than the column keeps five there).
  const std::string start = ShownPrefix(c.name, 8);
  EXPECT_NE(r.screen.Text(2, 79, 3).find(ShownPrefix(c.name, 5)), std::string::npos)
      << r.screen.Dump();
  EXPECT_TRUE(r.screen.Text(3, 79, 22).starts_with(start)) << r.screen.Dump();
  // The grid never shifts: the frame's right edge stays in column 80 on every row.
  for (int y = 3; y <= 22; ++y) EXPECT_EQ(r.screen.At(80, y).Ch, U'\u2551') << y;
}

TEST_P(HostileNames, ShowAsSafeGlyphsInTheInformationWindow) {
  const NameCase& c = GetParam();
  const ProgramRun r = RunKeys(OnTheFile({KeyEnter}));
  EXPECT_EQ(UnsafeCell(r.screen), "") << r.screen.Dump();
  EXPECT_TRUE(r.screen.Text(26, 64, 11).starts_with("   File Name: " + ShownPrefix(c.name, 11)))
      << r.screen.Dump();
  EXPECT_EQ(r.screen.Text(26, 64, 13).substr(0, 27),
            c.image ? " File Format: Super Magicom" : " File Format: Not an image ")
      << r.screen.Dump();
  EXPECT_EQ(r.screen.At(65, 16).Ch, U'\u2551') << "the window's right edge";
}

TEST_P(HostileNames, ShowAsSafeGlyphsInTheConversionDialogOrErrorBox) {
  const NameCase& c = GetParam();
  const ProgramRun r = RunKeys(OnTheFile({'C'}));
  EXPECT_EQ(UnsafeCell(r.screen), "") << r.screen.Dump();
  const std::string row5 = r.screen.RowText(5);
  if (c.dialog) {
    EXPECT_NE(row5.find(" Convert: " + ShownPrefix(c.name, 8)), std::string::npos)
        << r.screen.Dump();
  } else {
    EXPECT_NE(r.screen.Dump().find(" Convert Error: "), std::string::npos) << r.screen.Dump();
  }
}

// OK in the dialog converts the headered image to MGD under the name's own base; a refused
// one writes nothing.
TEST_P(HostileNames, ConvertByTheirBytes) {
  const NameCase& c = GetParam();
  const std::vector<int> keys = OnTheFile({'C', c.dialog ? KeyAlt('O') : KeyEnter});
  const test::ChildResult child = test::RunInChild([&] { test::EndAsTheProgram(RunKeys(keys)); });
  EXPECT_EQ(child.exitCode, c.exitCode) << child.stdoutText;
  EXPECT_EQ(child.stdoutText, c.report);
  if (!c.dialog || c.exitCode != 0) {
    EXPECT_EQ(Entries(), std::vector<std::string>{c.name});
    return;
  }
  const std::string target = TargetName(c.name, FormatMultiGameDoctor);
  std::vector<std::string> want = {c.name, target};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Entries(), want);
  const auto got = test::ReadFileBytes(target);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), image.size() - 512);
  EXPECT_TRUE(std::equal(image.begin() + 512, image.end(), got->begin()));
}

INSTANTIATE_TEST_SUITE_P(, HostileNames, ::testing::ValuesIn(Names()),
                         [](const ::testing::TestParamInfo<NameCase>& p) {
                           return CaseName(p.param.what);
                         });

}  // namespace
}  // namespace vornis::robust
