#include "ui/file_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vornis {
namespace {

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

// One entry's sort key. The folded copies are made once here rather than in every comparison.
struct Key {
  std::string Fold1, Fold2;     // the two name parts in the order of comparison, folded
  std::string_view Raw1, Raw2;  // the same parts as they are
  std::int64_t Number = 0;      // size, time or reading order
  std::int32_t Seq = 0;
  std::uint32_t Index = 0;  // position before sorting
};

bool Less(const Key& a, const Key& b, bool byName) {
  if (byName) {
    if (int c = a.Fold1.compare(b.Fold1)) return c < 0;
    if (int c = a.Fold2.compare(b.Fold2)) return c < 0;
    if (int c = a.Raw1.compare(b.Raw1)) return c < 0;
    if (int c = a.Raw2.compare(b.Raw2)) return c < 0;
  } else if (a.Number != b.Number) {
    return a.Number < b.Number;
  }
  return a.Seq < b.Seq;
}

}  // namespace

NameParts SplitName(std::string_view name) {
  if (name == "..") return {name, {}};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void FileList::Sort(SortOrder order) {
  const bool byName = order.Key == SortKey::Name || order.Key == SortKey::Ext;
  std::vector<Key> keys(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const FileEntry& e = entries_[i];
    Key& k = keys[i];
    k.Seq = e.Seq;
    k.Index = static_cast<std::uint32_t>(i);
    switch (order.Key) {
      case SortKey::Name:
      case SortKey::Ext: {
        const NameParts p = SplitName(e.Name);
        k.Raw1 = order.Key == SortKey::Name ? p.Base : p.Ext;
        k.Raw2 = order.Key == SortKey::Name ? p.Ext : p.Base;
        k.Fold1 = Folded(k.Raw1);
        k.Fold2 = Folded(k.Raw2);
        break;
      }
      case SortKey::Natural:
        k.Number = e.Seq;
        break;
      case SortKey::Size:
        k.Number = e.Size;
        break;
      case SortKey::Time:
        k.Number = e.Time;
        break;
    }
  }
  // Stable, so entries that tie on everything, Seq included, keep their places.
  // The "No Files" line names no file; it keeps the top, where the highlight starts.
  const auto first = std::stable_partition(keys.begin(), keys.end(), [this](const Key& k) {
    return IsNoFilesPlaceholder(entries_[k.Index]);
  });
  std::stable_sort(first, keys.end(),
                   [byName](const Key& a, const Key& b) { return Less(a, b, byName); });
  if (order.Descending) std::reverse(first, keys.end());
  std::vector<FileEntry> sorted;
  sorted.reserve(entries_.size());
  for (const Key& k : keys) sorted.push_back(std::move(entries_[k.Index]));
  entries_ = std::move(sorted);
}

}  // namespace vornis
