#include "browser/long_view.h"

#include "browser/entry_text.h"
#include "ui/cp437.h"
#include "ui/text_fit.h"

namespace vornis {

std::u32string LongEntryRow(const FileEntry& e, std::size_t cells, std::u32string_view mark) {
  // The details without the attribute letters: size and date, as the message line has them.
  std::string details = EntryDetails(e);
  details.erase(details.size() - 7);
  std::u32string tail = Cp437(details);
  if (!mark.empty() && cells >= tail.size() + mark.size() + 20)
    tail = std::u32string(mark) + U" " + tail;
  if (cells < tail.size() + 10) return FitMiddle(U" " + EntryLabel(e), cells);
  const std::size_t nameCells = cells - tail.size() - 3;
  return U" " + FitMiddle(EntryLabel(e), nameCells) + U" " + tail + U" ";
}

}  // namespace vornis
