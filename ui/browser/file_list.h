#pragma once
// The browser's list of entries and the orders it can be sorted in. Built for directories of
// a hundred thousand entries: one vector, the sort keys computed once per sort.

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/file_entry.h"
#include "ui/browser/sort_order.h"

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
  void Assign(std::vector<FileEntry> entries) { entries_ = std::move(entries); }
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const FileEntry& At(std::size_t i) const { return entries_[i]; }
  const std::vector<FileEntry>& Entries() const { return entries_; }

  // By name and by extension, the parts compare case-insensitively in ASCII first, so upper
  // and lower case sort together as DOS's upper-case names did, then as bytes, so the order is
  // total; a part sorts before a longer one that starts with it.
  // Ascending orders break ties by Seq, so every order is the same from one sort to the next.
  // A descending order is the exact reverse of the ascending one, ties included. The "No Files"
  // placeholder stays first in every order.
  void Sort(SortOrder order);

 private:
  std::vector<FileEntry> entries_;
};

}  // namespace vornis
