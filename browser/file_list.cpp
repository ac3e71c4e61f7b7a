#include "browser/file_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vornis {
namespace {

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
  return table_.Entry(i);
}

std::string_view FileList::NameAt(std::size_t i) const {
  return table_.NameView(i);
}

bool FileList::IsPlaceholder(std::size_t i) const {
  return (table_.KnownAttr(i) & AttrVolumeLabel) != 0;
}

namespace {

using Handle = EntryTable::Handle;

// A name split for the name orders once, rather than at every comparison.
struct Split {
  const char* Name;
  std::uint32_t NameLen;
  std::uint32_t BaseLen;  // the whole name when it has no extension
};

Split SplitOf(const char* name) {
  const std::string_view n(name);
  return {name, static_cast<std::uint32_t>(n.size()),
          static_cast<std::uint32_t>(SplitName(n).Base.size())};
}

// The two parts of a name in the order a name order compares them: base then extension, or
// the other way round.
struct Parts {
  const char* First;
  std::size_t FirstLen;
  const char* Second;
  std::size_t SecondLen;
};

Parts PartsOf(const Split& s, bool extFirst) {
  const std::size_t extAt = std::min<std::size_t>(s.BaseLen + 1u, s.NameLen);
  const Parts byName{s.Name, s.BaseLen, s.Name + extAt, s.NameLen - extAt};
  return extFirst ? Parts{byName.Second, byName.SecondLen, byName.First, byName.FirstLen} : byName;
}

// The name orders sort on one string of bytes a name stands for: its first part folded, a
// zero, its second part folded, then zeros without end. Names hold no zero byte and folding
// makes none, so comparing these strings compares the first parts folded (a part before a
// longer one that starts with it), then the second parts; what they leave equal is ordered by
// the parts' bytes as they are, then by the order of reading.
std::size_t KeyLength(const Parts& p) {
  return p.FirstLen + 1 + p.SecondLen;
}

// Bytes o .. o+7 of a part folded, the first highest, zeros past its end. A name may be read
// eight bytes past its end (EntryTable::NameSlack), and the bytes there are cut off.
std::uint64_t PartAt(const char* part, std::size_t length, std::size_t o) {
  if (o >= length) return 0;
  const std::uint64_t v = Fold8(Load8(part + o));
  const std::size_t left = length - o;
  return left >= 8 ? v : v & ~(~std::uint64_t{0} >> (8 * left));
}

// Bytes d .. d+7 of the string, the first highest, so the numbers compare as the bytes do.
std::uint64_t Key8(const Parts& p, std::size_t d) {
  if (d > p.FirstLen) return PartAt(p.Second, p.SecondLen, d - p.FirstLen - 1);
  // The first part's bytes, its end's zero, then the second part's first bytes.
  const std::uint64_t first = PartAt(p.First, p.FirstLen, d);
  const std::size_t before = p.FirstLen + 1 - d;  // bytes of the window before the second part
  return before >= 8 ? first : first | PartAt(p.Second, p.SecondLen, 0) >> (8 * before);
}

// What the folded strings leave equal: the parts' bytes as they are (unsigned, as std::string
// compares them), then the order of reading.
int CompareRaw(const Parts& x, const Parts& y) {
  if (int c = std::string_view(x.First, x.FirstLen).compare({y.First, y.FirstLen})) return c;
  return std::string_view(x.Second, x.SecondLen).compare({y.Second, y.SecondLen});
}

// Ranges of more entries than this are split on one byte of the string at a time, in place;
// smaller ones are sorted on eight bytes at a time, with scratch of 40 bytes an entry and a copy
// of their names.
constexpr std::size_t BucketLimit = std::size_t{1} << 14;

class NameSorter {
 public:
  NameSorter(EntryTable& table, bool extFirst) : table_(table), extFirst_(extFirst) {}

  void Sort(Handle* h, std::size_t n) {
    h_ = h;
    if (n > BucketLimit) bytes_.resize(n);
    Partition(0, n, 0);
  }

 private:
  Parts PartsOfHandle(Handle h) const { return PartsOf(SplitOf(table_.NameOf(h)), extFirst_); }

  // The names lie all over the arena: the loops over them ask for the names a little ahead of
  // the one at hand, so that many of them are on the way from memory at once.
  static constexpr std::size_t Ahead = 16;
  void Prefetch(std::size_t i, std::size_t hi) const {
    if (i < hi) __builtin_prefetch(table_.NameOf(h_[i]));
  }

  bool TieLess(Handle a, Handle b) const {
    if (int c = CompareRaw(PartsOfHandle(a), PartsOfHandle(b))) return c < 0;
    return table_.ReadingOrderOf(a) < table_.ReadingOrderOf(b);
  }

  // [lo, hi) share the string's first d bytes.
  void Partition(std::size_t lo, std::size_t hi, std::size_t d) {
    for (;;) {
      if (hi - lo <= BucketLimit) return SortBucket(lo, hi, d);
      // The byte at d of each; and for each byte, how far past it the entries that have it
      // go on alike, so that a bucket starts where they part.
      std::uint32_t count[256] = {};
      std::uint64_t first[256], differ[256] = {};
      bool ended = true;
      for (std::size_t i = lo; i < hi; ++i) {
        Prefetch(i + Ahead, hi);
        const Parts p = PartsOfHandle(h_[i]);
        const std::uint64_t key = Key8(p, d);
        const auto b = static_cast<std::uint8_t>(key >> 56);
        if (count[b]++ == 0) first[b] = key;
        differ[b] |= key ^ first[b];
        bytes_[i] = b;
        ended = ended && d >= KeyLength(p);
      }
      if (ended) {
        std::sort(h_ + lo, h_ + hi, [this](Handle a, Handle b) { return TieLess(a, b); });
        return;
      }
      // Bytes past d that every entry of bucket b shares, seven at the most.
      const auto shared = [&](int b) {
        const std::uint64_t rest = differ[b] << 8;
        return rest == 0 ? std::size_t{7} : static_cast<std::size_t>(std::countl_zero(rest)) / 8;
      };
      const int only = bytes_[lo];
      if (count[only] == hi - lo) {
        d += 1 + shared(only);  // one byte for all: on past what they all share
        continue;
      }
      // In place, as an American flag sort does: each bucket fills from its start.
      std::size_t start[257], next[256];
      start[0] = lo;
      for (int c = 0; c < 256; ++c) start[c + 1] = start[c] + count[c];
      for (int c = 0; c < 256; ++c) next[c] = start[c];
      for (int c = 0; c < 256; ++c) {
        while (next[c] < start[c + 1]) {
          std::uint8_t b = bytes_[next[c]];
          if (b == c) {
            ++next[c];
            continue;
          }
          Handle h = h_[next[c]];
          do {
            const std::size_t to = next[b]++;
            std::swap(h, h_[to]);
            std::swap(b, bytes_[to]);
          } while (b != c);
          h_[next[c]] = h;
          bytes_[next[c]] = b;
          ++next[c];
        }
      }
      for (int c = 0; c < 256; ++c) {
        if (count[c] > 1) Partition(start[c], start[c + 1], d + 1 + shared(c));
      }
      return;
    }
  }

  // A bucket is sorted on copies of its names, side by side, so the passes over them stay in
  // the cache.
  struct Item {
    Split Name;
    Handle H;
  };
  struct Key {
    std::uint64_t Bytes;
    std::uint32_t Index;  // in items_
  };

  Parts PartsOfItem(const Key& k) const { return PartsOf(items_[k.Index].Name, extFirst_); }

  void SortBucket(std::size_t lo, std::size_t hi, std::size_t d) {
    if (hi - lo < 2) return;
    items_.clear();
    keys_.clear();
    names_.clear();
    for (std::size_t i = lo; i < hi; ++i) {
      Prefetch(i + Ahead, hi);
      const Split s = SplitOf(table_.NameOf(h_[i]));
      keys_.push_back({0, static_cast<std::uint32_t>(items_.size())});
      // Where the copy starts, made a pointer once every name is in.
      items_.push_back({{nullptr, s.NameLen, s.BaseLen}, h_[i]});
      names_.insert(names_.end(), s.Name, s.Name + s.NameLen);
    }
    names_.resize(names_.size() + EntryTable::NameSlack);
    const char* at = names_.data();
    for (Item& item : items_) {
      item.Name.Name = at;
      at += item.Name.NameLen;
    }
    Refine(keys_.data(), keys_.data() + keys_.size(), d);
    for (std::size_t k = 0; k < keys_.size(); ++k) h_[lo + k] = items_[keys_[k].Index].H;
  }

  // Sorts on the eight bytes at d, then each run that ties on them on the next eight, until
  // the strings end; the entries of a run whose strings all ended are equal but for the bytes
  // as they are.
  void Refine(Key* from, Key* to, std::size_t d) {
    for (Key* k = from; k != to; ++k) k->Bytes = Key8(PartsOfItem(*k), d);
    std::sort(from, to, [](const Key& a, const Key& b) { return a.Bytes < b.Bytes; });
    for (Key* run = from; run != to;) {
      Key* end = run + 1;
      while (end != to && end->Bytes == run->Bytes) ++end;
      if (end - run > 1) {
        bool goesOn = false;
        for (Key* k = run; k != end && !goesOn; ++k) goesOn = KeyLength(PartsOfItem(*k)) > d + 8;
        if (goesOn) {
          Refine(run, end, d + 8);
        } else {
          std::sort(run, end, [this](const Key& a, const Key& b) {
            if (int c = CompareRaw(PartsOfItem(a), PartsOfItem(b))) return c < 0;
            return table_.ReadingOrderOf(items_[a.Index].H) <
                   table_.ReadingOrderOf(items_[b.Index].H);
          });
        }
      }
      run = end;
    }
  }

  EntryTable& table_;
  const bool extFirst_;
  Handle* h_ = nullptr;
  std::vector<std::uint8_t> bytes_;  // the byte each place is split on, beside it
  std::vector<Item> items_;
  std::vector<Key> keys_;
  std::vector<char> names_;  // the bucket's names, without their zeros
};

// The reading order, and the size and time orders with the reading order for ties, on keys
// made from the table (looked at already for size and time).
void SortByNumber(EntryTable& table, Handle* h, std::size_t n, SortKey key) {
  if (key == SortKey::Natural) {
    std::vector<std::uint64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i)
      keys[i] = std::uint64_t{table.ReadingOrderOf(h[i])} << 32 | h[i];
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < n; ++i) h[i] = static_cast<Handle>(keys[i]);
    return;
  }
  struct Valued {
    std::uint64_t Value;
    std::uint32_t Reading;
    Handle H;
  };
  std::vector<Valued> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const EntryStat d = table.DetailsOf(h[i]);
    // A listed size is never negative, so it compares the same unsigned.
    const std::uint64_t v = key == SortKey::Size ? static_cast<std::uint64_t>(d.Size) : d.Time;
    keys[i] = {v, table.ReadingOrderOf(h[i]), h[i]};
  }
  std::sort(keys.begin(), keys.end(), [](const Valued& a, const Valued& b) {
    return a.Value != b.Value ? a.Value < b.Value : a.Reading < b.Reading;
  });
  for (std::size_t i = 0; i < n; ++i) h[i] = keys[i].H;
}

}  // namespace

bool FileList::Sort(SortOrder order, const std::function<bool()>& stop) {
  if (order.Key == SortKey::Size || order.Key == SortKey::Time) {
    if (!table_.DescribeAll(stop)) return false;
  }
  ++generation_;
  const std::span<Handle> all = table_.Handles();
  // The "No Files" line names no file; it keeps the top, where the highlight starts. It was
  // added looked at, as every placeholder is.
  const auto rest = std::partition(all.begin(), all.end(), [this](Handle h) {
    return EntryTable::IsLooked(h) && (table_.AttrOf(h) & AttrVolumeLabel) != 0;
  });
  Handle* from = all.data() + (rest - all.begin());
  const std::size_t n = static_cast<std::size_t>(all.end() - rest);
  if (order.Key == SortKey::Name || order.Key == SortKey::Ext) {
    NameSorter(table_, order.Key == SortKey::Ext).Sort(from, n);
  } else {
    SortByNumber(table_, from, n, order.Key);
  }
  if (order.Descending) std::reverse(from, from + n);
  table_.Reordered();
  return true;
}

}  // namespace vornis
