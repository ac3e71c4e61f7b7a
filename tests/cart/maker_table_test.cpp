#include "cart/maker_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>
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

// A maker ID is the header's destination code times 256 plus its licensee code, and the
// table lists makers for Japan (0), the USA (1) and Europe (2) only. One licensee code under
// two destinations is one maker: its name, " USA" added for the USA.
TEST(FindMakerTest, EveryIdIsADestinationAndALicenseeCode) {
  auto base = [](std::string_view name) {
    return name.ends_with(" USA") ? name.substr(0, name.size() - 4) : name;
  };
  for (std::size_t i = 0; i < MakerCount; ++i) {
    const std::uint16_t id = MakerTable.Ids[i];
    EXPECT_LE(MakerTable.Names[i].size(), MakerNameMax) << MakerTable.Names[i];
    if (id == 0) continue;
    EXPECT_LE(id >> 8, 2) << "entry " << i;
    for (std::size_t j = i + 1; j < MakerCount; ++j)
      if (MakerTable.Ids[j] != 0 && (MakerTable.Ids[j] & 0xFF) == (id & 0xFF)) {
        EXPECT_EQ(base(MakerTable.Names[i]), base(MakerTable.Names[j]))
            << "entries " << i << ", " << j;
      }
  }
}

// Licensee codes as the published lists of the console's licensees give them: each names its
// maker under one of the destinations.
TEST(FindMakerTest, PublishedLicenseeCodesNameTheirMakers) {
  auto folded = [](std::string_view name) {
    std::string out;
    for (const char c : name)
      if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
  };
  const std::pair<std::uint8_t, std::string_view> published[] = {
      {0x01, "Nintendo"},  {0x08, "Capcom"}, {0x0A, "Jaleco"},  {0x18, "Hudson Soft"},
      {0x49, "Irem"},      {0x56, "LJN"},    {0x67, "Ocean"},   {0x69, "Electronic Art"},
      {0xA4, "Konami"},    {0xB6, "HAL"},    {0xBB, "Sunsoft"}, {0xC0, "Taito"},
      {0xC5, "Data East"}, {0xEB, "Atlus"},
  };
  for (const auto& [licensee, maker] : published) {
    bool named = false;
    for (std::uint16_t destination = 0; destination <= 2; ++destination) {
      const std::string name = FindMaker(static_cast<std::uint16_t>(destination << 8 | licensee));
      named = named || folded(name).starts_with(folded(maker));
    }
    EXPECT_TRUE(named) << maker;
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
