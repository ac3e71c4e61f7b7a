#include "ui/browser/file_list.h"

#include <algorithm>
#include <cstdint>
#include <string>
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

// One entry's sort key: sixteen bytes, so sorting a hundred thousand entries needs little more
// memory than the list itself.
struct Key {
  std::uint64_t Value;  // the folded prefix of the first part, or the size, time or order
  std::uint32_t Index;  // position before sorting
  std::int32_t Seq;
};

}  // namespace

NameParts SplitName(std::string_view name) {
  if (name == "..") return {name, {}};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void FileList::Sort(SortOrder order) {
  const bool byName = order.Key == SortKey::Name || order.Key == SortKey::Ext;
  const bool extFirst = order.Key == SortKey::Ext;
  auto parts = [&](std::uint32_t i) {
    const NameParts p = SplitName(entries_[i].Name);
    return extFirst ? std::pair{p.Ext, p.Base} : std::pair{p.Base, p.Ext};
  };

  std::vector<Key> keys(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const FileEntry& e = entries_[i];
    const auto index = static_cast<std::uint32_t>(i);
    std::uint64_t value = 0;
    switch (order.Key) {
      case SortKey::Name:
      case SortKey::Ext:
        value = FoldedPrefix(parts(index).first);
        break;
      case SortKey::Natural:
        value = static_cast<std::uint32_t>(e.Seq);
        break;
      // A listed size is never negative, so it compares the same unsigned.
      case SortKey::Size:
        value = static_cast<std::uint64_t>(e.Size);
        break;
      case SortKey::Time:
        value = e.Time;
        break;
    }
    keys[i] = Key{value, index, e.Seq};
  }

  auto less = [&](const Key& a, const Key& b) {
    if (a.Value != b.Value) return a.Value < b.Value;
    if (byName) {
      const auto [a1, a2] = parts(a.Index);
      const auto [b1, b2] = parts(b.Index);
      if (int c = ComparePart(a1, b1, false)) return c < 0;
      if (int c = ComparePart(a2, b2, false)) return c < 0;
      if (int c = ComparePart(a1, b1, true)) return c < 0;
      if (int c = ComparePart(a2, b2, true)) return c < 0;
    }
    return a.Seq < b.Seq;
  };
  // Stable, so entries that tie on everything, Seq included, keep their places.
  // The "No Files" line names no file; it keeps the top, where the highlight starts.
  const auto first = std::stable_partition(keys.begin(), keys.end(), [this](const Key& k) {
    return IsNoFilesPlaceholder(entries_[k.Index]);
  });
  std::stable_sort(first, keys.end(), less);
  if (order.Descending) std::reverse(first, keys.end());

  // Put the entries in their new places by following the permutation's cycles: no second
  // copy of the list.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].Index == i) continue;
    FileEntry held = std::move(entries_[i]);
    std::size_t j = i;
    for (;;) {
      const std::size_t from = keys[j].Index;
      keys[j].Index = static_cast<std::uint32_t>(j);
      if (from == i) {
        entries_[j] = std::move(held);
        break;
      }
      entries_[j] = std::move(entries_[from]);
      j = from;
    }
  }
}

}  // namespace vornis
