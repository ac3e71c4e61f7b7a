#include "db/match.h"

#include <algorithm>
#include <optional>

namespace vornis {
namespace {

struct Found {
  const Database* Db = nullptr;
  std::uint32_t Game = 0;
  bool Verified = false;
  bool BadDump = false;
  bool NoSize = false;
};

bool Agrees(const std::optional<Sha1Digest>& listed, const Hashes& h) {
  return !listed || *listed == h.Sha1;
}

// The planned range's hashes, or nothing when it was not planned; sha1Known tells whether its
// SHA-1 was taken.
const Hashes* RangeHash(const ImageHashes& hashes, const ByteRange& range, bool& sha1Known) {
  const auto at = std::lower_bound(hashes.Ranges.begin(), hashes.Ranges.end(), range);
  if (at == hashes.Ranges.end() || *at != range) return nullptr;
  const auto i = static_cast<std::size_t>(at - hashes.Ranges.begin());
  sha1Known = i < hashes.RangeSha1Known.size() && hashes.RangeSha1Known[i];
  return &hashes.RangeHashes[i];
}

// Whether every chip's part of the image has the chip's size and CRC-32.
bool CrcsAgree(const DatChipSet& set, const ImageHashes& hashes) {
  for (const DatChip& chip : set.Chips) {
    bool known = false;
    const Hashes* part = RangeHash(hashes, chip.Range, known);
    if (part == nullptr || part->Size != chip.Range.Size || part->Crc32 != chip.Crc32) return false;
  }
  return true;
}

// Every entry of db that h matches, first in the file first; chip sets too when ranges holds
// the image's parts.
// bySize: size and CRC-32 alone decide (the databases' numbers hold no SHA-1 to compare; the
// whole databases decide after).
void FindIn(const Database& db, const Hashes& h, const ImageHashes* ranges, std::vector<Found>& out,
            bool bySize = false) {
  const std::size_t first = out.size();
  for (const std::int64_t size : {h.Size, UnknownSize})
    for (const std::uint32_t i : db.Find(size, h.Crc32)) {
      const DatRom& rom = db.Roms[i];
      if (bySize || Agrees(rom.Sha1, h))
        out.push_back(Found{&db, rom.Game, rom.Sha1.has_value(), rom.BadDump, size < 0});
    }
  if (ranges != nullptr) {
    for (const DatChipSet& set : db.ChipSets) {
      if (set.Size != h.Size) continue;
      bool all = CrcsAgree(set, *ranges), verified = true;
      for (const DatChip& chip : set.Chips) {
        if (!all) break;
        bool known = false;
        const Hashes* part = RangeHash(*ranges, chip.Range, known);
        // A SHA-1 the database gives and the reader did not take cannot vouch: no match.
        all = bySize || !chip.Sha1 || (known && *chip.Sha1 == part->Sha1);
        verified = verified && chip.Sha1.has_value();
      }
      if (all) out.push_back(Found{&db, set.Game, verified, set.BadDump, false});
    }
  }
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                   [](const Found& a, const Found& b) {
                     return std::pair(a.NoSize, a.Game) < std::pair(b.NoSize, b.Game);
                   });
}

// The part of an image of imageSize bytes that is left without the firmware, when the
// firmware is shorter than the image.
std::optional<ByteRange> WithoutFirmware(std::int64_t imageSize, const AppendedFirmware& f) {
  if (imageSize <= f.Size) return std::nullopt;
  return ByteRange{0, imageSize - f.Size};
}

}  // namespace

bool MayMatch(const std::vector<Database>& databases, std::int64_t imageSize,
              std::int64_t headerSize) {
  for (const Database& db : databases) {
    if (db.HasSize(imageSize) || db.HasSizeless()) return true;
    if (headerSize > 0 && db.HasSize(imageSize + headerSize)) return true;
    for (const AppendedFirmware& f : AppendedFirmwares)
      if (const auto part = WithoutFirmware(imageSize, f); part && db.HasSize(part->Size))
        return true;
  }
  return false;
}

HashPlan HashPlanFor(const std::vector<Database>& databases, std::int64_t imageSize,
                     std::int64_t headerSize) {
  HashPlan plan;
  for (const Database& db : databases) {
    for (const AppendedFirmware& f : AppendedFirmwares)
      if (const auto part = WithoutFirmware(imageSize, f); part && db.HasSize(part->Size))
        plan.Ranges.push_back(*part);
    if (headerSize > 0 && (db.HasSize(imageSize + headerSize) || db.HasSizeless()))
      plan.WholeFile = true;
    for (const DatChipSet& set : db.ChipSets)
      if (set.Size == imageSize)
        for (const DatChip& chip : set.Chips) plan.Ranges.push_back(chip.Range);
  }
  std::sort(plan.Ranges.begin(), plan.Ranges.end());
  plan.Ranges.erase(std::unique(plan.Ranges.begin(), plan.Ranges.end()), plan.Ranges.end());
  return plan;
}

std::vector<ByteRange> RangesToConfirm(const std::vector<Database>& databases,
                                       const ImageHashes& hashes) {
  std::vector<ByteRange> out;
  // The image without appended firmware, where an entry of its size and CRC-32 gives a SHA-1.
  for (const AppendedFirmware& f : AppendedFirmwares) {
    const auto part = WithoutFirmware(hashes.Image.Size, f);
    bool known = false;
    const Hashes* h = part ? RangeHash(hashes, *part, known) : nullptr;
    if (h == nullptr || known) continue;
    for (const Database& db : databases)
      for (const std::uint32_t i : db.Find(h->Size, h->Crc32))
        if (db.Roms[i].Sha1) out.push_back(*part);
  }
  for (const Database& db : databases)
    for (const DatChipSet& set : db.ChipSets)
      if (set.Size == hashes.Image.Size && CrcsAgree(set, hashes))
        for (const DatChip& chip : set.Chips) {
          bool known = false;
          RangeHash(hashes, chip.Range, known);
          if (chip.Sha1 && !known) out.push_back(chip.Range);
        }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<DatabaseMatch> MatchImage(const std::vector<Database>& databases,
                                        const ImageHashes& hashes) {
  return MatchImageIn(std::span<const Database>(databases), hashes, 0);
}

std::vector<DatabaseMatch> MatchEach(const std::vector<Database>& databases,
                                     const ImageHashes& hashes) {
  std::vector<DatabaseMatch> out;
  for (std::size_t i = 0; i < databases.size(); ++i)
    if (std::optional<DatabaseMatch> m =
            MatchImageIn(std::span<const Database>(databases).subspan(i, 1), hashes, i)) {
      out.push_back(std::move(*m));
    }
  return out;
}

namespace {

// Every entry hashes match: as the image, as the whole file, else without appended firmware.
struct Candidates {
  std::vector<Found> Image, Whole, Part;
  const AppendedFirmware* Firmware = nullptr;
  bool Empty() const { return Image.empty() && Whole.empty() && Part.empty(); }
};

Candidates CandidatesIn(std::span<const Database> databases, const ImageHashes& hashes,
                        bool bySize = false) {
  Candidates c;
  for (const Database& db : databases) {
    FindIn(db, hashes.Image, &hashes, c.Image, bySize);
    if (hashes.HasWhole) FindIn(db, hashes.Whole, nullptr, c.Whole, bySize);
  }
  // Only for an image that matches nothing as it is: the image without appended firmware.
  if (c.Image.empty() && c.Whole.empty())
    for (const AppendedFirmware& f : AppendedFirmwares) {
      const auto range = WithoutFirmware(hashes.Image.Size, f);
      bool known = false;
      const Hashes* h = range ? RangeHash(hashes, *range, known) : nullptr;
      if (h == nullptr) continue;
      for (const Database& db : databases) {
        std::vector<Found> found;
        FindIn(db, *h, nullptr, found, bySize);
        // A SHA-1 the entry gives and the reader did not take cannot vouch.
        for (const Found& x : found)
          if (bySize || known || !x.Verified) c.Part.push_back(x);
      }
      if (!c.Part.empty()) {
        c.Firmware = &f;
        break;
      }
    }
  return c;
}

}  // namespace

bool MayMatchBySize(const std::vector<Database>& databases, const ImageHashes& hashes) {
  return !CandidatesIn(databases, hashes, true).Empty();
}

std::optional<DatabaseMatch> MatchImageIn(std::span<const Database> databases,
                                          const ImageHashes& hashes, std::size_t firstIndex) {
  Candidates c = CandidatesIn(databases, hashes);
  const std::vector<Found>&image = c.Image, &whole = c.Whole, &part = c.Part;
  const AppendedFirmware* firmware = c.Firmware;
  const bool asImage = !image.empty();
  if (!asImage && whole.empty() && part.empty()) return std::nullopt;
  const Found& f = asImage ? image.front() : !whole.empty() ? whole.front() : part.front();
  const DatGame& game = f.Db->Games[f.Game];
  DatabaseMatch m;
  m.Name = game.Name;
  m.Database = f.Db->FileName;
  m.Verified = f.Verified;
  m.BadDump = f.BadDump;
  m.WholeFile = !asImage && !whole.empty();
  if (firmware != nullptr) {
    m.Appended = firmware->Chip;
    m.AppendedSize = firmware->Size;
  }
  m.Set = game.Set;
  m.Publisher = game.Publisher;
  m.Year = game.Year;
  m.Slot = game.Slot;
  m.NoSize = f.NoSize;
  m.Game = f.Game;
  m.DatabaseIndex = firstIndex + static_cast<std::size_t>(f.Db - databases.data());
  if (game.Parent != NoParent) m.Parent = f.Db->Games[game.Parent].Name;
  m.Count = static_cast<int>(image.size() + whole.size() + part.size());
  return m;
}

}  // namespace vornis
