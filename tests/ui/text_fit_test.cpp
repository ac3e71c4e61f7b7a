#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/display_name.h"
#include "ui/screen.h"

namespace vornis {
namespace {

// Glyphs as one string, WideTail shown as "_", so a case reads as the cells it fills.
std::string Cells(const std::u32string& glyphs) {
  std::string out;
  for (char32_t g : glyphs) {
    if (g == WideTail) {
      out += '_';
    } else if (g == CutMark) {
      out += "\xE2\x80\xA6";
    } else if (g < 0x80) {
      out += static_cast<char>(g);
    } else {
      out += '#';  // a wide character's first half in these cases
    }
  }
  return out;
}

TEST(TextFit, ShortenMiddleKeepsTheEndAndTheExtension) {
  struct Case {
    const char* name;
    std::size_t cells;
    const char* shown;
  };
  for (const Case& c : {
           Case{"GAME.SMC", 13, "GAME.SMC"},
           {"Exactly13.smc", 13, "Exactly13.smc"},
           {"Chrono Trigger (USA) [!].smc", 13, "Chron\xE2\x80\xA6[!].smc"},
           {"Super Mario World (USA).sfc", 13, "Super\xE2\x80\xA6SA).sfc"},
           {"Final Fantasy III (USA) (Rev 1).smc", 30, "Final Fantasy \xE2\x80\xA6SA) (Rev 1).smc"},
           {"Final Fantasy III (USA) (Rev 1).smc", 35, "Final Fantasy III (USA) (Rev 1).smc"},
           // A long extension is kept whole while the beginning keeps a character.
           {"a-name.verylongextension", 13, "a\xE2\x80\xA6ngextension"},
           {"no extension at all here", 9, "no \xE2\x80\xA6 here"},
           {"Directory With A Long Name/", 13, "Direc\xE2\x80\xA6g Name/"},
           {"abcdef", 2, "a\xE2\x80\xA6"},
           {"abcdef", 0, ""},
       }) {
    SCOPED_TRACE(c.name);
    const std::u32string got = ShortenMiddle(DisplayName(c.name), c.cells);
    EXPECT_EQ(Cells(got), c.shown);
    EXPECT_LE(got.size(), c.cells);
    EXPECT_EQ(FitMiddle(DisplayName(c.name), c.cells).size(), c.cells);
  }
}

TEST(TextFit, ShortenMiddleNeverSplitsAWideCharacter) {
  // Eight wide characters and an extension: 20 cells.
  const std::u32string wide = DisplayName(
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"
      "\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xA7\xE3\x81\x99.smc");
  ASSERT_EQ(wide.size(), 20u);
  for (std::size_t cells = 3; cells < 20; ++cells) {
    SCOPED_TRACE(cells);
    const std::u32string got = ShortenMiddle(wide, cells);
    EXPECT_LE(got.size(), cells);
    const std::size_t mark = got.find(CutMark);
    ASSERT_NE(mark, std::u32string::npos);
    // Every wide character keeps both its halves, on either side of the mark.
    for (std::size_t i = 0; i < got.size(); ++i) {
      const bool firstHalf = got[i] >= 0x80 && got[i] != CutMark && got[i] != WideTail;
      if (firstHalf) {
        EXPECT_TRUE(i + 1 < got.size() && got[i + 1] == WideTail) << i;
      }
      if (got[i] == WideTail) {
        EXPECT_TRUE(i > 0 && got[i - 1] != CutMark && got[i - 1] != WideTail) << i;
      }
    }
    if (cells >= 6) {
      EXPECT_EQ(Cells(got).substr(Cells(got).size() - 4), ".smc");
    }
  }
}

}  // namespace
}  // namespace vornis
