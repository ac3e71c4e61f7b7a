#include "ui/browser/file_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace vornis {
namespace {

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Eight bytes with a..z made A..Z, all at once: a byte below 0x80 gets its high bit in `ge`
// from "a" up and in `gt` above "z", and 0x20 is taken from those in between.
std::uint64_t Fold8(std::uint64_t x) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t High = 0x8080808080808080u;
  const std::uint64_t low7 = x & ~High;
  const std::uint64_t ge = low7 + (0x80 - 'a') * Ones;
  const std::uint64_t gt = low7 + (0x80 - 'z' - 1) * Ones;
  const std::uint64_t lower = ge & ~gt & ~x & High;
  return x - (lower >> 2);
}

std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;  // the first byte highest, so the numbers compare as the bytes do
}

// Compares two name parts as the order needs them, from byte `from` on (the bytes before it
// being known equal): folded case first, then byte for byte when asked (raw). Bytes compare
// unsigned, as std::string does.
int ComparePart(const char* a, std::size_t na, const char* b, std::size_t nb, bool raw,
                std::size_t from = 0) {
  const std::size_t n = std::min(na, nb);
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = Load8(a + i), y = Load8(b + i);
    if (!raw) {
      x = Fold8(x);
      y = Fold8(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  for (; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(raw ? a[i] : FoldAscii(a[i]));
    const auto cb = static_cast<unsigned char>(raw ? b[i] : FoldAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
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
  for (const FileEntry& e : entries)
    table.Add(e.Name, EntryStat{e.Size, e.Time, e.Attr, e.Device, e.Inode});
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

namespace {

// Where a name's parts lie, worked out once for a sort instead of at every comparison: its
// length and the length of its base (the whole name when it has no extension).
struct Lengths {
  std::uint16_t Name;
  std::uint16_t Base;
};
// A name too long for the sixteen-bit lengths (none a directory gives) is measured afresh.
constexpr std::size_t MeasuredLimit = UINT16_MAX;
// Past this many blocks of eight bytes, names still tied are left to the whole comparison.
constexpr std::size_t DeepestBlock = 32;

// The folded bytes from..from+7 of a part, as FoldedPrefix gives the first eight.
std::uint64_t FoldedAt(const char* part, std::size_t length, std::size_t from) {
  if (from + 8 <= length) return Fold8(Load8(part + from));
  std::uint64_t v = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    const auto c = i < length ? static_cast<unsigned char>(FoldAscii(part[i])) : 0u;
    v = (v << 8) | c;
  }
  return v;
}

// The name order, block by block: the entries are sorted on the key of eight folded bytes of
// the base name at `block`; each run of equal keys whose bases go on past the block gets the
// key of the next eight bytes and is sorted again on that. So an entry's name is read once a
// block rather than at every comparison, which matters where many names share a long
// beginning. Runs whose bases end within the block are equal but for case and the extension,
// and get the whole comparison.
template <typename SplitOf, typename Less>
void SortByBase(FileList::Key* from, FileList::Key* to, std::size_t block, const SplitOf& split,
                const Less& less) {
  std::sort(from, to, [](const FileList::Key& a, const FileList::Key& b) {
    if (a.High != b.High) return a.High < b.High;
    return a.Low < b.Low;
  });
  const std::size_t end = (block + 1) * 8;
  for (FileList::Key* run = from; run != to;) {
    FileList::Key* next = run + 1;
    bool goesOn = false;
    while (next != to && next->High == run->High && next->Low == run->Low) ++next;
    if (next - run > 1) {
      for (FileList::Key* k = run; k != next && !goesOn; ++k)
        goesOn = split(k->Index).BaseLen > end;
      if (goesOn && block + 1 < DeepestBlock) {
        for (FileList::Key* k = run; k != next; ++k) {
          const auto p = split(k->Index);
          const std::uint64_t v = FoldedAt(p.Name, p.BaseLen, end);
          k->High = static_cast<std::uint32_t>(v >> 32);
          k->Low = static_cast<std::uint32_t>(v);
        }
        SortByBase(run, next, block + 1, split, less);
      } else {
        std::sort(run, next, less);
      }
    }
    run = next;
  }
}

}  // namespace

bool FileList::Sort(SortOrder order, const std::function<bool()>& stop) {
  const bool byName = order.Key == SortKey::Name || order.Key == SortKey::Ext;
  const bool extFirst = order.Key == SortKey::Ext;
  if (order.Key == SortKey::Size || order.Key == SortKey::Time) {
    if (!table_.DescribeAll(stop)) return false;
  }
  ++generation_;

  std::vector<Lengths> lengths;
  if (byName) lengths.resize(order_.size());
  struct Split {
    const char* Name;
    std::size_t BaseLen, ExtAt, NameLen;
  };
  auto split = [&](std::uint32_t i) {
    const char* name = table_.Name(i);
    const Lengths l = lengths[i];
    if (l.Name == MeasuredLimit) {
      const NameParts p = SplitName(name);
      const std::size_t len = std::strlen(name);
      return Split{name, p.Base.size(), p.Ext.empty() ? len : len - p.Ext.size(), len};
    }
    const std::size_t extAt = std::min<std::size_t>(l.Base + 1u, l.Name);
    return Split{name, l.Base, extAt, l.Name};
  };

  // The order does not depend on the one before: every key is made afresh from the table.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    std::uint64_t value = 0;
    if (byName) {
      const std::string_view name = table_.NameView(i);
      const NameParts p = SplitName(name);
      lengths[i] = name.size() >= MeasuredLimit
                       ? Lengths{UINT16_MAX, UINT16_MAX}
                       : Lengths{static_cast<std::uint16_t>(name.size()),
                                 static_cast<std::uint16_t>(p.Base.size())};
      value = extFirst ? ExtensionKey(p.Ext, p.Base) : FoldedPrefix(p.Base);
    } else if (order.Key == SortKey::Size) {
      // A listed size is never negative, so it compares the same unsigned.
      value = static_cast<std::uint64_t>(table_.Details(i).Size);
    } else if (order.Key == SortKey::Time) {
      value = table_.Details(i).Time;
    }
    order_[i] = MakeKey(value, i);
  }

  auto less = [&](const Key& a, const Key& b) {
    if (a.High != b.High) return a.High < b.High;
    if (a.Low != b.Low) return a.Low < b.Low;
    if (byName) {
      const Split x = split(a.Index), y = split(b.Index);
      const char* xExt = x.Name + x.ExtAt;
      const char* yExt = y.Name + y.ExtAt;
      const std::size_t xExtLen = x.NameLen - x.ExtAt, yExtLen = y.NameLen - y.ExtAt;
      const auto first = [&](bool raw) {
        return extFirst ? ComparePart(xExt, xExtLen, yExt, yExtLen, raw)
                        : ComparePart(x.Name, x.BaseLen, y.Name, y.BaseLen, raw);
      };
      const auto second = [&](bool raw) {
        return extFirst ? ComparePart(x.Name, x.BaseLen, y.Name, y.BaseLen, raw)
                        : ComparePart(xExt, xExtLen, yExt, yExtLen, raw);
      };
      if (int c = first(false)) return c < 0;
      if (int c = second(false)) return c < 0;
      if (int c = first(true)) return c < 0;
      if (int c = second(true)) return c < 0;
    }
    return a.Index < b.Index;  // the place in the table is the order of reading
  };
  // The "No Files" line names no file; it keeps the top, where the highlight starts. Every
  // key differs by its index, so the order is total and needs no stable sort.
  const auto first = std::partition(order_.begin(), order_.end(), [this](const Key& k) {
    return (table_.KnownAttr(k.Index) & AttrVolumeLabel) != 0;
  });
  if (order.Key == SortKey::Name) {
    SortByBase(order_.data() + (first - order_.begin()), order_.data() + order_.size(), 0, split,
               less);
  } else {
    std::sort(first, order_.end(), less);
  }
  if (order.Descending) std::reverse(first, order_.end());
  return true;
}

}  // namespace vornis
