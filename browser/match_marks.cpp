#include "browser/match_marks.h"

namespace vornis {

std::u32string MatchMarkCells(MatchMark mark) {
  switch (mark) {
    case MatchMark::NotChecked:
      return U"\u2026         ";
    case MatchMark::None:
      break;
    case MatchMark::Verified:
      return U"\u221A verified";
    case MatchMark::Crc32:
      return U"\u221A CRC-32  ";
    case MatchMark::BadDump:
      return U"! bad dump";
    case MatchMark::Unknown:
      return U"? unknown ";
  }
  return std::u32string(MatchColumnCells, U' ');
}

}  // namespace vornis
