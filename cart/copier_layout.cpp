#include "cart/copier_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vornis {
namespace {

constexpr std::int64_t SizeUnit = 8192;  // the size field counts 8 KiB blocks
constexpr std::int64_t BytesPerMbit = 131072;

// Fields every 512-byte header of this family shares.
constexpr std::size_t SizeLowAt = 0;
constexpr std::size_t SizeHighAt = 1;
constexpr std::size_t EmulationAt = 2;  // SWC; FIG and UFO keep their "more parts" byte here
constexpr std::uint8_t MorePartsFlag = 0x40;

// Super Wild Card.
constexpr std::size_t SwcIdAt = 8;
constexpr std::uint8_t SwcId[] = {0xAA, 0xBB, 0x04};
constexpr std::uint8_t SwcSramHiRom = 0x20;
constexpr std::uint8_t SwcDramHiRom = 0x10;
constexpr int SwcSramShift = 2;

// Pro Fighter.
constexpr std::size_t FigHiRomAt = 3;
constexpr std::uint8_t FigHiRom = 0x80;
constexpr std::size_t FigChipsAt = 4;
struct FigChips {
  std::uint8_t First, Second;
  bool Dsp, Sram;
};
constexpr FigChips FigChipBytes[] = {
    {0x77, 0x83, false, false}, {0x47, 0x83, true, false}, {0xFD, 0x82, true, true},
    {0xDD, 0x82, false, true},  {0xDD, 0x02, false, true}, {0x00, 0x80, false, true},
    {0x11, 0x02, true, false},
};

// Game Doctor.
constexpr char GdId[] = "GAME DOCTOR SF 3";
constexpr std::size_t GdSramAt = 0x10;
constexpr std::size_t GdMapAt = 0x11;
constexpr std::size_t GdMapHigh = 16;                    // 00H..F0H
constexpr std::size_t GdMapLowAt = GdMapAt + GdMapHigh;  // 40L 50L 60L 70L C0L D0L E0L F0L
constexpr std::uint8_t GdFirstPiece = 0x20;
constexpr std::int64_t GdPieceBytes = 4 * BytesPerMbit;

// Super UFO.
constexpr std::size_t UfoIdAt = 8;
constexpr char UfoId[] = "SUPERUFO";
constexpr std::size_t UfoSramAt = 16;
constexpr std::size_t UfoMbitAt = 17;
constexpr std::size_t UfoLoRomAt = 18;

std::int64_t SizeField(const CopierHeader& h) {
  return (std::int64_t{h[SizeLowAt]} | std::int64_t{h[SizeHighAt]} << 8) * SizeUnit;
}

void PutSize(CopierHeader& h, std::int64_t dataBytes) {
  const auto blocks =
      static_cast<std::uint64_t>((std::max<std::int64_t>(0, dataBytes) + SizeUnit - 1) / SizeUnit);
  h[SizeLowAt] = static_cast<std::uint8_t>(blocks & 0xFF);
  h[SizeHighAt] = static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
}

bool Holds(const CopierHeader& h, std::size_t at, const void* id, std::size_t n) {
  return std::memcmp(h.data() + at, id, n) == 0;
}

// --- Super Magicom, as designed: the size alone.

CopierHeaderFields ReadSmc(const CopierHeader& h) {
  CopierHeaderFields f;
  f.DataBytes = SizeField(h);
  return f;
}

void WriteSmc(const CopierImageFacts& facts, CopierHeader& out) {
  out.fill(0);
  PutSize(out, facts.DataBytes);
}

// --- Super Wild Card.

bool TellsSwc(const CopierHeader& h) {
  return Holds(h, SwcIdAt, SwcId, sizeof SwcId);
}

// SRAM sizes by the two bits: 256, 64, 16 Kbit, none.
constexpr std::int64_t SwcSramKbit[] = {256, 64, 16, 0};

CopierHeaderFields ReadSwc(const CopierHeader& h) {
  CopierHeaderFields f;
  const std::uint8_t e = h[EmulationAt];
  f.DataBytes = SizeField(h);
  f.MoreParts = (e & MorePartsFlag) != 0;
  f.HiRom = (e & SwcDramHiRom) != 0;
  f.SramKbit = SwcSramKbit[(e >> SwcSramShift) & 3];
  return f;
}

std::uint8_t SwcSramBits(std::int64_t kbit) {
  if (kbit <= 0) return 3;
  if (kbit <= 16) return 2;
  if (kbit <= 64) return 1;
  return 0;
}

void WriteSwc(const CopierImageFacts& facts, CopierHeader& out) {
  out.fill(0);
  PutSize(out, facts.DataBytes);
  std::uint8_t e = static_cast<std::uint8_t>(SwcSramBits(facts.SramKbit) << SwcSramShift);
  if (facts.HiRom) e |= SwcSramHiRom | SwcDramHiRom;
  if (facts.MoreParts) e |= MorePartsFlag;
  out[EmulationAt] = e;
  std::memcpy(out.data() + SwcIdAt, SwcId, sizeof SwcId);
}

// --- Pro Fighter.

const FigChips* FigChipsOf(const CopierHeader& h) {
  for (const FigChips& c : FigChipBytes)
    if (h[FigChipsAt] == c.First && h[FigChipsAt + 1] == c.Second) return &c;
  return nullptr;
}

bool TellsFig(const CopierHeader& h) {
  return FigChipsOf(h) != nullptr && (h[FigHiRomAt] == 0 || h[FigHiRomAt] == FigHiRom) &&
         (h[EmulationAt] == 0 || h[EmulationAt] == MorePartsFlag);
}

CopierHeaderFields ReadFig(const CopierHeader& h) {
  CopierHeaderFields f;
  f.DataBytes = SizeField(h);
  f.MoreParts = (h[EmulationAt] & MorePartsFlag) != 0;
  f.HiRom = h[FigHiRomAt] == FigHiRom;
  if (const FigChips* c = FigChipsOf(h)) {
    f.Dsp = c->Dsp;
    f.SramUsed = c->Sram;
  }
  return f;
}

void WriteFig(const CopierImageFacts& facts, CopierHeader& out) {
  out.fill(0);
  PutSize(out, facts.DataBytes);
  if (facts.MoreParts) out[EmulationAt] = MorePartsFlag;
  if (facts.HiRom) out[FigHiRomAt] = FigHiRom;
  const bool sram = facts.SramKbit > 0;
  std::uint8_t first = 0x77, second = 0x83;
  if (facts.Dsp) {
    first = sram ? 0xFD : 0x47;
    second = sram ? 0x82 : 0x83;
  } else if (sram) {
    first = 0xDD;
    second = facts.HiRom ? 0x02 : 0x82;
  }
  out[FigChipsAt] = first;
  out[FigChipsAt + 1] = second;
}

// --- Game Doctor.

bool TellsGd(const CopierHeader& h) {
  return Holds(h, 0, GdId, sizeof GdId - 1);
}

// SRAM limits by the byte: 0x80 none or 256 Kbit (by the map, which we do not read), 0x81 64,
// 0x82 16 Kbit. The map names pieces of 4 Mbit, which a smaller image or one over 32 Mbit
// does not fill, so it says no size.
CopierHeaderFields ReadGd(const CopierHeader& h) {
  CopierHeaderFields f;
  // A piece mapped at 40L (xx:0000-7FFF): the lower halves of 64 KiB banks, as HiROM has.
  const std::uint8_t low40 = h[GdMapLowAt];
  f.HiRom = low40 >= GdFirstPiece && low40 < GdFirstPiece + 0x20;
  switch (h[GdSramAt]) {
    case 0x81:
      f.SramKbit = 64;
      break;
    case 0x82:
      f.SramKbit = 16;
      break;
    default:
      break;
  }
  return f;
}

// The map a Game Doctor is given: the file's 4 Mbit pieces in the file's order. LoROM: the
// pieces fill the banks' upper halves from bank 00 on (xx:8000-FFFF), mirrored at 80H. HiROM
// (stored interleaved, so the file's first half holds the banks' upper halves and its second
// half their lower ones): the first half's pieces at 40H.. (and at 00H.. and C0H..), the
// second half's at 40L.. and C0L... Places past the image repeat its pieces, as the cartridge
// mirrors them.
void WriteGd(const CopierImageFacts& facts, CopierHeader& out) {
  out.fill(0);
  std::memcpy(out.data(), GdId, sizeof GdId - 1);
  out[GdSramAt] = facts.SramKbit <= 0    ? 0x80
                  : facts.SramKbit <= 16 ? 0x82
                  : facts.SramKbit <= 64 ? 0x81
                                         : 0x80;
  const int pieces = static_cast<int>(
      std::clamp<std::int64_t>((facts.ImageBytes + GdPieceBytes - 1) / GdPieceBytes, 1, 32));
  auto piece = [](int k) { return static_cast<std::uint8_t>(GdFirstPiece + k); };
  if (!facts.HiRom) {
    for (int i = 0; i < 8; ++i) {
      out[GdMapAt + static_cast<std::size_t>(i)] = piece(i % pieces);
      out[GdMapAt + 8 + static_cast<std::size_t>(i)] = piece(i % pieces);
    }
    return;
  }
  const int half = std::max(1, pieces / 2);
  for (int i = 0; i < 4; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::uint8_t high = piece(i % half);
    const std::uint8_t low = piece(half + i % std::max(1, pieces - half));
    out[GdMapAt + at] = high;        // 00H..30H
    out[GdMapAt + 4 + at] = high;    // 40H..70H
    out[GdMapAt + 8 + at] = high;    // 80H..B0H
    out[GdMapAt + 12 + at] = high;   // C0H..F0H
    out[GdMapLowAt + at] = low;      // 40L..70L
    out[GdMapLowAt + 4 + at] = low;  // C0L..F0L
  }
}

// --- Super UFO.

bool TellsUfo(const CopierHeader& h) {
  return Holds(h, UfoIdAt, UfoId, sizeof UfoId - 1);
}

CopierHeaderFields ReadUfo(const CopierHeader& h) {
  CopierHeaderFields f;
  f.DataBytes = SizeField(h);
  f.MoreParts = (h[EmulationAt] & MorePartsFlag) != 0;
  f.SramUsed = h[UfoSramAt] != 0;
  if (h[UfoLoRomAt] <= 1) f.HiRom = h[UfoLoRomAt] == 0;
  return f;
}

void WriteUfo(const CopierImageFacts& facts, CopierHeader& out) {
  out.fill(0);
  PutSize(out, facts.DataBytes);
  if (facts.MoreParts) out[EmulationAt] = MorePartsFlag;
  std::memcpy(out.data() + UfoIdAt, UfoId, sizeof UfoId - 1);
  out[UfoSramAt] = facts.SramKbit > 0 ? 1 : 0;
  out[UfoMbitAt] = static_cast<std::uint8_t>(
      std::min<std::int64_t>(255, (facts.ImageBytes + BytesPerMbit - 1) / BytesPerMbit));
  out[UfoLoRomAt] = facts.HiRom ? 0 : 1;
}

constexpr std::int64_t Mbit8 = 8 * BytesPerMbit;

const CopierLayoutRow Rows[] = {
    {CopierLayout::Headerless,
     "headerless",
     "MGD/Binary",
     {"MGD", "ROM", "SFC"},
     0,
     nullptr,
     false,
     false,
     PartNaming::None,
     0,
     nullptr,
     nullptr},
    {CopierLayout::SuperMagicom,
     "smc",
     "Super Magicom",
     {"SMC", nullptr, nullptr},
     512,
     nullptr,
     false,
     false,
     PartNaming::NumberedSuffix,
     Mbit8,
     ReadSmc,
     WriteSmc},
    {CopierLayout::SuperWildCard,
     "swc",
     "Super Wild Card",
     {"SWC", nullptr, nullptr},
     512,
     TellsSwc,
     true,
     false,
     PartNaming::NumberedSuffix,
     Mbit8,
     ReadSwc,
     WriteSwc},
    {CopierLayout::ProFighter,
     "fig",
     "Pro Fighter",
     {"FIG", nullptr, nullptr},
     512,
     TellsFig,
     false,
     false,
     PartNaming::NumberedSuffix,
     Mbit8,
     ReadFig,
     WriteFig},
    {CopierLayout::GameDoctor,
     "gd3",
     "Game Doctor SF3",
     {"GD3", nullptr, nullptr},
     512,
     TellsGd,
     true,
     true,
     PartNaming::GameDoctorFiles,
     Mbit8,
     ReadGd,
     WriteGd},
    {CopierLayout::SuperUfo,
     "ufo",
     "Super UFO",
     {"UFO", nullptr, nullptr},
     512,
     TellsUfo,
     true,
     true,
     PartNaming::None,
     0,
     ReadUfo,
     WriteUfo},
};

constexpr std::size_t TargetCount = 8;

std::array<CopierTarget, TargetCount> MakeTargets() {
  std::array<CopierTarget, TargetCount> out{};
  std::size_t n = 0;
  // Headered layouts first, then the headerless extensions, as --to lists them.
  for (int pass = 0; pass < 2; ++pass)
    for (const CopierLayoutRow& row : Rows) {
      if ((row.HeaderSize == 0) != (pass == 1)) continue;
      for (const char* ext : row.Extensions)
        if (ext != nullptr && n < out.size()) out[n++] = CopierTarget{row.Layout, ext};
    }
  return out;
}

const std::array<CopierTarget, TargetCount> Targets = MakeTargets();

}  // namespace

std::span<const CopierLayoutRow> CopierLayouts() {
  return Rows;
}

const CopierLayoutRow& LayoutRow(CopierLayout layout) {
  for (const CopierLayoutRow& row : Rows)
    if (row.Layout == layout) return row;
  return Rows[0];
}

CopierLayout TellCopierLayout(const CopierHeader& first512, bool sumIsZero, bool headerPossible) {
  if (!headerPossible) return CopierLayout::Headerless;
  for (const CopierLayoutRow& row : Rows)
    if (row.Tells != nullptr && row.IdIsProof && row.Tells(first512)) return row.Layout;
  if (!sumIsZero) return CopierLayout::Headerless;
  for (const CopierLayoutRow& row : Rows)
    if (row.Tells != nullptr && !row.IdIsProof && row.Tells(first512)) return row.Layout;
  return CopierLayout::SuperMagicom;
}

std::optional<CopierTarget> CopierTargetNamed(std::string_view word) {
  for (const CopierTarget& t : Targets) {
    const std::string_view ext = t.Extension;
    if (ext.size() == word.size() &&
        std::equal(ext.begin(), ext.end(), word.begin(),
                   [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); }))
      return t;
  }
  return std::nullopt;
}

std::span<const CopierTarget> CopierTargets() {
  return Targets;
}

void WriteCopierHeader(CopierLayout layout, const CopierImageFacts& facts, CopierHeader& out) {
  const CopierLayoutRow& row = LayoutRow(layout);
  if (row.Write != nullptr) row.Write(facts, out);
}

CopierHeaderFields ReadCopierHeader(CopierLayout layout, const CopierHeader& header) {
  const CopierLayoutRow& row = LayoutRow(layout);
  return row.Read != nullptr ? row.Read(header) : CopierHeaderFields{};
}

bool StoresInterleaved(CopierLayout layout, bool hiRom) {
  return hiRom && LayoutRow(layout).InterleavesHiRom;
}

}  // namespace vornis
