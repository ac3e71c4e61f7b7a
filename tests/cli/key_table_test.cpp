// The keys the program takes are written once, in the key table: the F1 windows are made from
// it, and here the manual's KEYS section is held to it, heading by heading and key by key, so
// that neither a help window nor the manual can leave a key out or name one that is not taken.
#include "ui/key_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vornis {
namespace {

// The manual's KEYS section: for each subsection heading, the keys its items name (the .B line
// after each .TP), in order. Roman escapes are taken back to their characters.
std::map<std::string, std::vector<std::string>> ManualKeys() {
  std::ifstream page(VORNIS_MANUAL);
  std::map<std::string, std::vector<std::string>> keys;
  std::string line, heading;
  bool inKeys = false, item = false;
  while (std::getline(page, line)) {
    if (line.starts_with(".SH ")) inKeys = line == ".SH KEYS";
    if (!inKeys) continue;
    if (line.starts_with(".SS ")) {
      heading = line.substr(4);
      keys[heading];
    } else if (line == ".TP") {
      item = true;
    } else if (item) {
      item = false;
      if (!line.starts_with(".B ")) continue;
      std::string key;
      for (std::size_t i = 3; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
        key += line[i];
      }
      keys[heading].push_back(key);
    }
  }
  return keys;
}

TEST(KeyTable, TheManualNamesEveryKeyOfTheTableAndNoOther) {
  const std::map<std::string, std::vector<std::string>> manual = ManualKeys();
  ASSERT_FALSE(manual.empty()) << "no KEYS section in " << VORNIS_MANUAL;
  std::map<std::string, std::vector<std::string>> table;
  for (const KeyRow& row : KeyTable())
    table[std::string(KeyPlaceHeading(row.Place))].emplace_back(row.Keys);
  for (const auto& [heading, keys] : table) {
    const auto found = manual.find(heading);
    ASSERT_NE(found, manual.end()) << "the manual has no \"" << heading << "\" keys";
    EXPECT_EQ(found->second, keys) << heading;
  }
  // Headings of the manual that list keys must be the table's.
  for (const auto& [heading, keys] : manual) {
    if (!keys.empty()) {
      EXPECT_TRUE(table.count(heading)) << "not in the key table: " << heading;
    }
  }
}

TEST(KeyTable, EachWindowListsItsPlaceThenWhatActsAnywhere) {
  const std::vector<HelpLine> list = HelpLinesFor(KeyPlace::List);
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list.front().Keys, "Arrows, PgUp, PgDn");
  EXPECT_EQ(list[list.size() - 2].Keys, "Ctrl+C");
  EXPECT_EQ(list.back().Keys, "Ctrl+Z");
  for (const KeyPlace place : {KeyPlace::List, KeyPlace::Search, KeyPlace::Dialog}) {
    bool f1 = false;
    for (const HelpLine& line : HelpLinesFor(place)) f1 = f1 || line.Keys == "F1";
    EXPECT_TRUE(f1) << KeyPlaceHeading(place);
  }
}

}  // namespace
}  // namespace vornis
