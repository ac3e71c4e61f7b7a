#include "ui/browser/file_list.h"

#include <algorithm>
#include <utility>

namespace vornis {
namespace {

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares two name parts as the order needs them: folded case first, then byte for byte when
// asked (raw). Bytes compare unsigned, as std::string does.
int ComparePart(std::string_view a, std::string_view b, bool raw) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(raw ? a[i] : FoldAscii(a[i]));
    const auto cb = static_cast<unsigned char>(raw ? b[i] : FoldAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first eight folded bytes of a part, big-endian, so that comparing two numbers orders most
// pairs of names without touching the names themselves. Names hold no zero byte, so the zero
// padding sorts a part before a longer one that starts with it, as the full comparison does.
std::uint64_t FoldedPrefix(std::string_view part) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const auto c = i < part.size() ? static_cast<unsigned char>(FoldAscii(part[i])) : 0u;
    v = (v << 8) | c;
  }
  return v;
}

// The extension order's key: a short extension (four bytes at most, as nearly all are) whole
// and the base name's first four bytes after it, since a directory holds few extensions and
// many names for each. A longer extension gives its first four bytes and the highest value
// after them, which keeps it after every shorter extension that starts the same way.
std::uint64_t ExtensionKey(std::string_view ext, std::string_view base) {
  const std::uint64_t high = FoldedPrefix(ext) >> 32 << 32;
  if (ext.size() > 4) return high | 0xFFFFFFFFu;
  return high | (FoldedPrefix(base) >> 32);
}

FileList::Key MakeKey(std::uint64_t value, std::size_t index) {
  return {static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value),
          static_cast<std::uint32_t>(index)};
}

}  // namespace

NameParts SplitName(std::string_view name) {
  if (name == "..") return {name, {}};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void FileList::Assign(EntryTable table) {
  ++generation_;
  table_ = std::move(table);
  order_.clear();
  order_.shrink_to_fit();
  order_.resize(table_.Size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = MakeKey(0, i);
}

void FileList::Assign(std::vector<FileEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.Seq < b.Seq; });
  EntryTable table;
  for (const FileEntry& e : entries) table.Add(e.Name, EntryStat{e.Size, e.Time, e.Attr});
  Assign(std::move(table));
}

void FileList::Clear() {
  Assign(EntryTable());
}

FileEntry FileList::At(std::size_t i) {
  return table_.Entry(order_[i].Index);
}

std::string_view FileList::NameAt(std::size_t i) const {
  return table_.NameView(order_[i].Index);
}

bool FileList::IsPlaceholder(std::size_t i) const {
  return (table_.KnownAttr(order_[i].Index) & AttrVolumeLabel) != 0;
}

void FileList::Sort(SortOrder order) {
  ++generation_;
  const bool byName = order.Key == SortKey::Name || order.Key == SortKey::Ext;
  const bool extFirst = order.Key == SortKey::Ext;
  auto parts = [&](std::uint32_t i) {
    const NameParts p = SplitName(table_.NameView(i));
    return extFirst ? std::pair{p.Ext, p.Base} : std::pair{p.Base, p.Ext};
  };
  if (order.Key == SortKey::Size || order.Key == SortKey::Time) table_.DescribeAll();

  // The order does not depend on the one before: every key is made afresh from the table.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    std::uint64_t value = 0;
    switch (order.Key) {
      case SortKey::Name:
        value = FoldedPrefix(parts(static_cast<std::uint32_t>(i)).first);
        break;
      case SortKey::Ext: {
        const auto [ext, base] = parts(static_cast<std::uint32_t>(i));
        value = ExtensionKey(ext, base);
        break;
      }
      case SortKey::Natural:
        break;
      // A listed size is never negative, so it compares the same unsigned.
      case SortKey::Size:
        value = static_cast<std::uint64_t>(table_.Details(i).Size);
        break;
      case SortKey::Time:
        value = table_.Details(i).Time;
        break;
    }
    order_[i] = MakeKey(value, i);
  }

  auto less = [&](const Key& a, const Key& b) {
    if (a.High != b.High) return a.High < b.High;
    if (a.Low != b.Low) return a.Low < b.Low;
    if (byName) {
      const auto [a1, a2] = parts(a.Index);
      const auto [b1, b2] = parts(b.Index);
      if (int c = ComparePart(a1, b1, false)) return c < 0;
      if (int c = ComparePart(a2, b2, false)) return c < 0;
      if (int c = ComparePart(a1, b1, true)) return c < 0;
      if (int c = ComparePart(a2, b2, true)) return c < 0;
    }
    return a.Index < b.Index;  // the place in the table is the order of reading
  };
  // The "No Files" line names no file; it keeps the top, where the highlight starts. Every
  // key differs by its index, so the order is total and needs no stable sort.
  const auto first = std::partition(order_.begin(), order_.end(), [this](const Key& k) {
    return (table_.KnownAttr(k.Index) & AttrVolumeLabel) != 0;
  });
  std::sort(first, order_.end(), less);
  if (order.Descending) std::reverse(first, order_.end());
}

}  // namespace vornis
