#include "cart/maker_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

namespace vornis {
namespace {

TEST(FindMakerTest, EveryIdNamesItsOwnEntryOrNone) {
  for (std::size_t i = 0; i < MakerCount; ++i) {
    if (MakerTable.Ids[i] == 0) continue;
    EXPECT_EQ(FindMaker(MakerTable.Ids[i]), MakerTable.Names[i]) << "entry " << i;
  }
  // Twenty entries share ID 0: they are placeholders and none of them names a blank field.
  EXPECT_EQ(FindMaker(0), "Unknown Maker");
  for (std::uint32_t id = 1; id <= 0xFFFF; ++id) {
    const auto in = std::find(MakerTable.Ids.begin(), MakerTable.Ids.end(), id);
    if (in != MakerTable.Ids.end()) continue;
    ASSERT_EQ(FindMaker(static_cast<std::uint16_t>(id)), "Unknown Maker") << id;
  }
}

// The table as the cartridge makers' list gives it, written out here rather than read from
// the table itself, so that a typo in an ID, a name or the order fails.
constexpr std::pair<std::uint16_t, std::string_view> ExpectedRows[] = {
    {0x0000, "Unknown Maker"},   // 0
    {0x0001, "Nintendo"},        // 1
    {0x0000, "Capcom"},          // 2
    {0x0108, "Capcom USA"},      // 3
    {0x010A, "Jaleco"},          // 4
    {0x00A4, "Konami"},          // 5
    {0x01A4, "Konami USA"},      // 6
    {0x0000, "Toho Co. Ltd"},    // 7
    {0x0000, "Acclaim"},         // 8
    {0x0167, "Ocean Software"},  // 9
    {0x00DD, "NCS"},             // 10
    {0x00E7, "Athena Co. Ltd"},  // 11
    {0x0000, "Koei USA"},        // 12
    {0x01BD, "Sony/Imagesoft"},  // 13
    {0x0101, "Nintendo"},        // 14
    {0x0000, "Koei"},            // 15
    {0x00C0, "Taito"},           // 16
    {0x0049, "IREM"},            // 17
    {0x0118, "Hudson Soft"},     // 18
    {0x0000, "Takara"},          // 19
    {0x0000, "Toshiba-EMI"},     // 20
    {0x00EB, "Atlus"},           // 21
    {0x0000, "Namcot"},          // 22
    {0x015D, "Tradewest"},       // 23
    {0x025D, "Tradewest"},       // 24
    {0x00FF, "Kemco"},           // 25
    {0x0000, "Culture Brain"},   // 26
    {0x0000, "Enix"},            // 27
    {0x015B, "Romstar"},         // 28
    {0x0000, "Human"},           // 29
    {0x01B6, "HAL"},             // 30
    {0x0083, "Lozc"},            // 31
    {0x0000, "Takara"},          // 32
    {0x01C5, "Data East"},       // 33
    {0x0000, "Square Soft"},     // 34
    {0x0000, "Triffix"},         // 35
    {0x0000, "DATAM"},           // 36
    {0x0000, "Polystar"},        // 37
    {0x0000, "Seta"},            // 38
    {0x0000, "Tonkin House"},    // 39
    {0x0000, "Banpresto"},       // 40
    {0x0169, "Electronic Art"},  // 41
    {0x00BB, "Sun Soft"},        // 42
    {0x0172, "LucasArts"},       // 43
    {0x0150, "Absolute"},        // 44
    {0x00B6, "HAL"},             // 45
    {0x009A, "Nichibutsu"},      // 46
    {0x0156, "LJN Toys"},        // 47
    {0x01CB, "NTVIC"},           // 48
};

TEST(FindMakerTest, TheTableHoldsExactlyTheListedRowsInOrder) {
  static_assert(std::size(ExpectedRows) == MakerCount);
  for (std::size_t i = 0; i < MakerCount; ++i) {
    EXPECT_EQ(MakerTable.Ids[i], ExpectedRows[i].first) << "entry " << i;
    EXPECT_EQ(MakerTable.Names[i], ExpectedRows[i].second) << "entry " << i;
  }
}

TEST(FindMakerTest, KnownIdsNameTheirMakers) {
  const std::pair<std::uint16_t, std::string_view> cases[] = {
      {0x0000, "Unknown Maker"}, {0x0001, "Nintendo"},      {0x0002, "Unknown Maker"},
      {0x0101, "Nintendo"},      {0x0108, "Capcom USA"},    {0x00A4, "Konami"},
      {0x01A4, "Konami USA"},    {0x015D, "Tradewest"},     {0x025D, "Tradewest"},
      {0x00B6, "HAL"},           {0x01B6, "HAL"},           {0x0169, "Electronic Art"},
      {0x01CB, "NTVIC"},         {0xFFFF, "Unknown Maker"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(FindMaker(id), name) << std::hex << id;
}

}  // namespace
}  // namespace vornis
