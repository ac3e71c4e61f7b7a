#include "cart/split_file.h"

#include <gtest/gtest.h>

namespace vornis {
namespace {

constexpr std::int64_t Mbit = BytesPerMbit;

TEST(SplitFile, OnlyAPartOfTheStatedImageIsSplit) {
  struct Case {
    const char* what;
    std::int64_t size;
    std::int16_t header;
    std::int32_t romMbit;
    bool split;
  } cases[] = {
      {"1 MiB stating 4 Mbit: more than it holds", 8 * Mbit, 0, 4, true},
      {"half of a 16 Mbit image", 8 * Mbit + 512, 512, 16, true},
      {"a whole 16 Mbit image", 16 * Mbit + 512, 512, 16, false},
      {"complete 12 Mbit", 12 * Mbit, 0, 16, false},
      {"complete 20 Mbit", 20 * Mbit + 512, 512, 32, false},
      {"complete 24 Mbit", 24 * Mbit, 0, 32, false},
      {"complete 40 Mbit", 40 * Mbit, 0, 64, false},
      {"complete 48 Mbit", 48 * Mbit + 512, 512, 64, false},
      {"3 of 8 Mbit", 3 * Mbit, 0, 8, true},
      {"5 of 8 Mbit", 5 * Mbit, 0, 8, false},
      // Not whole megabits after the header: M is truncated.
      {"4.5 of 8 Mbit, headered: M is 4, half", 4 * Mbit + Mbit / 2 + 512, 512, 8, true},
      {"8.5 of 8 Mbit, headered: M is 8", 8 * Mbit + Mbit / 2 + 512, 512, 8, false},
      {"32 KiB stating 8 Mbit", 32768, 0, 8, true},
      {"32 KiB stating 0 Mbit", 32768, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CartInfoRecord info;
    info.HeaderSize = c.header;
    info.RomSizeMbit = c.romMbit;
    EXPECT_EQ(IsSplitFile(c.size, info), c.split);
  }
}

}  // namespace
}  // namespace vornis
