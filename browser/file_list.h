#pragma once
// The browser's list of entries and the orders it can be sorted in. Built for directories of
// millions of entries: the list is its table, whose handles (four bytes an entry) a sort puts
// in the order they show in. The name orders sort in place with scratch for a few thousand
// entries at a time; the size, time and reading orders take 8 to 16 bytes an entry while they
// sort, once the entries have been looked at.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "browser/entry_table.h"
#include "browser/sort_order.h"
#include "common/file_entry.h"

namespace vornis {

// A name split for sorting: the extension is what follows the last "."; a name whose only "."
// is its first character (".profile") and the parent link ".." have none.
struct NameParts {
  std::string_view Base;
  std::string_view Ext;
};
NameParts SplitName(std::string_view name);

class FileList {
 public:
  // The list of a directory just read, in the order of reading.
  void Assign(EntryTable table);
  // Entries made elsewhere, in the order of their Seq; Seq then numbers them from 1.
  void Assign(std::vector<FileEntry> entries);
  void Clear();
  std::size_t Size() const { return table_.Size(); }
  bool Empty() const { return Size() == 0; }
  // The entry at place i of the current order, looked at if it has not been yet.
  FileEntry At(std::size_t i);
  std::string_view NameAt(std::size_t i) const;
  // The "No Files" line, which names no file.
  bool IsPlaceholder(std::size_t i) const;
  // Changes whenever the entries or their order do, so a view can tell its drawing is current.
  std::uint64_t Generation() const { return generation_; }

  // By name and by extension, the parts compare case-insensitively in ASCII first, so upper
  // and lower case sort together as DOS's upper-case names did, then as bytes, so the order is
  // total; a part sorts before a longer one that starts with it.
  // Ascending orders break ties by Seq, so every order is the same from one sort to the next.
  // A descending order is the exact reverse of the ascending one, ties included. The "No Files"
  // placeholder stays first in every order. The size and time orders look at every entry not
  // yet looked at first, several at once; stop, when given, is asked between batches of them,
  // and once it says yes the list is left as it was and the answer is false.
  bool Sort(SortOrder order, const std::function<bool()>& stop = {});
  // Looks at up to `count` entries not looked at yet (for work in the background); true while
  // some are left.
  bool DescribeSome(std::size_t count) { return table_.DescribeSome(count); }
  std::size_t DescribedCount() const { return table_.DescribedCount(); }

 private:
  EntryTable table_;
  std::uint64_t generation_ = 0;
};

}  // namespace vornis
