#pragma once
// How copiers name the parts of a big image (the layout table's PartNaming): the Super Wild
// Card's NAME.1, NAME.2 ... NAME.9 (also the Super Magicom's and the Pro Fighter's), and the
// Game Doctor's SF + the image's size in Mbit + a three-character id + A, B, C ... + ".078"
// (SNES Kart 1.6, "Game Doctor file name format"). Names only: nothing here touches a file.

#include <optional>
#include <string>
#include <vector>

#include "cart/copier_layout.h"

namespace vornis {

// At most this many parts: the Super Wild Card counts to 9, the Game Doctor's letters run on.
constexpr int MaxParts = 9;

// The names of count parts of the image named wholeName (a file name, no folder), by rule.
// imageMbit: the whole image's size (the Game Doctor puts it in the name).
std::vector<std::string> PartNames(PartNaming rule, const std::string& wholeName, int count,
                                   int imageMbit);

// The set a part's name says it belongs to: every name that rule gives for such a set, in
// order, and where this one stands; nothing for a name that follows no rule.
struct PartSetNames {
  PartNaming Rule = PartNaming::None;
  std::vector<std::string> Names;  // MaxParts of them
  int Index = 0;
  std::string WholeName;  // what the joined image is named: NAME (from NAME.1), SFxxyyy.078
};
std::optional<PartSetNames> PartSetOf(const std::string& partName);

// The parts of the set a part's path belongs to, in order, as far as they are there (the first
// name missing ends them): every path with the part's folder. Just the path for a name that
// follows no rule.
std::vector<std::string> FindPartFiles(const std::string& partPath);

// The set's own name, with the part's folder (NAME from NAME.1, SFnnID.078 from SFnnIDA.078),
// for the joined file to be named after; nothing for a name that follows no rule.
std::optional<std::string> SetWholePath(const std::string& partPath);

}  // namespace vornis
