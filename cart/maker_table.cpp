#include "cart/maker_table.h"

namespace vornis {
namespace {

constexpr MakerTableArrays Table = {
    {
        "Unknown Maker",   // 0
        "Nintendo",        // 1
        "Capcom",          // 2
        "Capcom USA",      // 3
        "Jaleco",          // 4
        "Konami",          // 5
        "Konami USA",      // 6
        "Toho Co. Ltd",    // 7
        "Acclaim",         // 8
        "Ocean Software",  // 9
        "NCS",             // 10
        "Athena Co. Ltd",  // 11
        "Koei USA",        // 12
        "Sony/Imagesoft",  // 13
        "Nintendo",        // 14
        "Koei",            // 15
        "Taito",           // 16
        "IREM",            // 17
        "Hudson Soft",     // 18
        "Takara",          // 19
        "Toshiba-EMI",     // 20
        "Atlus",           // 21
        "Namcot",          // 22
        "Tradewest",       // 23
        "Tradewest",       // 24
        "Kemco",           // 25
        "Culture Brain",   // 26
        "Enix",            // 27
        "Romstar",         // 28
        "Human",           // 29
        "HAL",             // 30
        "Lozc",            // 31
        "Takara",          // 32
        "Data East",       // 33
        "Square Soft",     // 34
        "Triffix",         // 35
        "DATAM",           // 36
        "Polystar",        // 37
        "Seta",            // 38
        "Tonkin House",    // 39
        "Banpresto",       // 40
        "Electronic Art",  // 41
        "Sun Soft",        // 42
        "LucasArts",       // 43
        "Absolute",        // 44
        "HAL",             // 45
        "Nichibutsu",      // 46
        "LJN Toys",        // 47
        "NTVIC",           // 48
    },
    {
        0x0000, 0x0001, 0x0000, 0x0108, 0x010A, 0x00A4, 0x01A4, 0x0000, 0x0000, 0x0167,  // 0-9
        0x00DD, 0x00E7, 0x0000, 0x01BD, 0x0101, 0x0000, 0x00C0, 0x0049, 0x0118, 0x0000,  // 10-19
        0x0000, 0x00EB, 0x0000, 0x015D, 0x025D, 0x00FF, 0x0000, 0x0000, 0x015B, 0x0000,  // 20-29
        0x01B6, 0x0083, 0x0000, 0x01C5, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 30-39
        0x0000, 0x0169, 0x00BB, 0x0172, 0x0150, 0x00B6, 0x009A, 0x0156, 0x01CB,          // 40-48
    },
};

// The table's shape is part of its meaning (which entry ID 0 names, that every other ID names
// one maker), so a slip in editing it must not build.
constexpr bool ShapeHolds() {
  int zeroIds = 0;
  for (std::size_t i = 0; i < MakerCount; ++i) {
    if (Table.Names[i].empty() || Table.Names[i].size() > MakerNameMax) return false;
    if (Table.Ids[i] == 0) {
      ++zeroIds;
      continue;
    }
    for (std::size_t j = i + 1; j < MakerCount; ++j)
      if (Table.Ids[j] == Table.Ids[i]) return false;
  }
  return zeroIds == 20 && Table.Names[0] == "Unknown Maker";
}
static_assert(ShapeHolds());

}  // namespace

const MakerTableArrays MakerTable = Table;

std::string FindMaker(std::uint16_t makerId) {
  // The twenty entries of ID 0 are placeholders for makers whose codes the table never had:
  // they match nothing, so a blank maker field gives "Unknown Maker" rather than whichever
  // placeholder comes last. Every other ID occurs once.
  std::string_view result = MakerTable.Names[0];
  for (std::size_t i = 0; i < MakerCount; ++i)
    if (MakerTable.Ids[i] != 0 && MakerTable.Ids[i] == makerId) result = MakerTable.Names[i];
  return std::string(result);
}

}  // namespace vornis
