#include "cart/maker_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vornis {
namespace {

TEST(FindMakerTest, EveryIdNamesItsOwnEntryOrNone) {
  for (std::size_t i = 0; i < MakerCount; ++i) {
    if (MakerTable.Ids[i] == 0) continue;
    EXPECT_EQ(FindMaker(MakerTable.Ids[i]), MakerTable.Names[i]) << "entry " << i;
  }
  // Twenty entries share ID 0; the scan runs to the end, so the last of them wins.
  EXPECT_EQ(FindMaker(0), "Banpresto");
  for (std::uint32_t id = 1; id <= 0xFFFF; ++id) {
    const auto in = std::find(MakerTable.Ids.begin(), MakerTable.Ids.end(), id);
    if (in != MakerTable.Ids.end()) continue;
    ASSERT_EQ(FindMaker(static_cast<std::uint16_t>(id)), "Unknown Maker") << id;
  }
}

}  // namespace
}  // namespace vornis
