/*
 * Builds the label and the fixed-order details line from a FileEntry alone, keeping no state
 * between calls.
 */
#include "browser/entry_text.h"

#include "ui/display_name.h"
#include "ui/text_functions.h"

namespace vornis {
namespace {

std::string TwoDigits(unsigned v) {
  return RightAlignPad(FormatDecimal(v), 2, '0');
}

}  // namespace

std::u32string EntryLabel(const FileEntry& e) {
  std::u32string label = DisplayName(e.Name);
  if ((e.Attr & AttrDirectory) != 0) label.push_back(U'/');
  return label;
}

std::string EntryDetails(const FileEntry& e) {
  std::string size = (e.Attr & AttrDirectory) ? "<DIR>" : FormatDecimal(e.Size);
  // A size of more than 13 digits is not cut; it pushes the date and attributes right.
  if (size.size() < 13) size.insert(0, 13 - size.size(), ' ');
  // The date is the high half: 0x58216800 gives 2024-01-01 13:00. The low five bits, the seconds,
  // are not shown.
  const unsigned date = e.Time >> 16, time = e.Time & 0xFFFFu;
  const std::string when = FormatDecimal(1980 + (date >> 9)) + "-" + TwoDigits((date >> 5) & 15u) +
                           "-" + TwoDigits(date & 31u) + " " + TwoDigits(time >> 11) + ":" +
                           TwoDigits((time >> 5) & 63u);
  // Each letter has its own place, so a hidden directory reads "-H-D-".
  std::string attrs = "-----";
  if (e.Attr & AttrReadOnly) attrs[0] = 'R';
  if (e.Attr & AttrHidden) attrs[1] = 'H';
  if (e.Attr & AttrSystem) attrs[2] = 'S';
  if (e.Attr & AttrDirectory) attrs[3] = 'D';
  if (e.Attr & AttrArchive) attrs[4] = 'A';
  return size + "  " + when + "  " + attrs;
}

}  // namespace vornis
