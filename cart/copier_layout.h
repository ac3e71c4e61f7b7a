#pragma once
// The copier layouts: how each copier lays out an image file, in one table. A row says the
// layout's name, its extensions, how a file of it is told, how its 512-byte header is read and
// written, whether it stores HiROM images interleaved, and how it names the parts of a big
// image. Adding a copier is adding a row here (and its header's reader and writer in
// copier_layout.cpp); the probe, the converter, the information windows and the commands read
// the table and nothing else.
//
// How a file is told: the design's test comes first (bytes 17..32 summing to zero in a file
// 512 bytes over whole kilobytes means a 512-byte header). The header's own ID bytes then say
// which copier wrote it; an ID that is a string or a three-byte mark is proof enough on its
// own, so a Game Doctor or Super UFO header (whose bytes 17..32 hold a memory map or sizes) is
// a header even where the sum is not zero. A header whose bytes say nothing known stays the
// design's Super Magicom.
//
// The byte layouts, from the public descriptions of these headers (SNES Kart 1.6, "Super Wild
// Card (SWC) header information" and "Pro Fighter (FIG) header format"; the Super Wild Card
// manual's header page; "Bung Game Doctor SF3, SF6, SF7 Headers" 1.0 on the SFC development
// wiki; and the Super UFO header as header tools describe it):
//
// Super Magicom (SMC), as the design builds it:
//   0-1  size of the data after the header in 8 KiB blocks, little endian; the rest zero
// Super Wild Card (SWC), the same maker's later form of that header (one layout, named by its
// ID; header tools write it for .smc files too):
//   0-1  size in 8 KiB blocks          2  emulation byte:
//        bit 7 run in mode 0 (jump to 8000), bit 6 more parts follow, bit 5 SRAM mapped as
//        mode 21 (HiROM), bit 4 DRAM mapped as mode 21, bits 3-2 SRAM size
//        (00 256 Kbit, 01 64 Kbit, 10 16 Kbit, 11 none)
//   8-10 AA BB 04 (the file is a game; 05 and 08 are saves, which are no image)
// Pro Fighter (FIG):
//   0-1  size in 8 KiB blocks          2  0x40 more parts follow, 0x00 the last
//   3    0x80 HiROM, 0x00 LoROM
//   4-5  77 83 no DSP and no SRAM; 47 83 DSP, no SRAM; FD 82 DSP and SRAM; DD 82, DD 02, 00 80
//        and 11 02 as other dumps write them for SRAM without DSP. Written: 77 83, 47 83,
//        FD 82, and DD 82 (LoROM) or DD 02 (HiROM) for SRAM without DSP.
// Game Doctor SF3/SF6/SF7 (GD3):
//   0-15 "GAME DOCTOR SF 3"           16 SRAM size limit: 0x80 none or 256 Kbit, 0x81 64 Kbit,
//                                       0x82 16 Kbit
//   17-40 the memory map: one byte a place, naming the 4 Mbit piece of the file's data (0x20
//        the first, 0x21 the second...) mapped there: 16 places for banks x0..xF of each
//        sixteen (00H, 10H ... F0H, xx:8000-FFFF), then 40L 50L 60L 70L C0L D0L E0L F0L
//        (xx:0000-7FFF). A HiROM image maps pieces at 40L; a LoROM image does not.
//   HiROM images are stored interleaved.
// Super UFO (UFO):
//   0-1  size in 8 KiB blocks          2  0x40 more parts follow
//   8-15 "SUPERUFO"                    16 SRAM used (1) or not (0)
//   17   size in Mbit                  18 0 HiROM, 1 LoROM
//   HiROM images are stored interleaved.
// Headerless (the design's Multi Game Doctor and Binary Image, and SFC): the image only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornis {

enum class CopierLayout : std::uint8_t {
  Headerless,
  SuperMagicom,
  SuperWildCard,
  ProFighter,
  GameDoctor,
  SuperUfo,
};

constexpr std::size_t CopierHeaderBytes = 512;
using CopierHeader = std::array<std::uint8_t, CopierHeaderBytes>;

// What a copier header says, each field only where the layout has it.
struct CopierHeaderFields {
  std::optional<std::int64_t> DataBytes;  // the data after the header, by its size field
  std::optional<bool> HiRom;
  std::optional<std::int64_t> SramKbit;  // 0: none
  std::optional<bool> SramUsed;          // a layout that says only whether there is SRAM
  std::optional<bool> MoreParts;
  std::optional<bool> Dsp;
};

// What a header is written from: the image and, for a part, the part.
struct CopierImageFacts {
  std::int64_t DataBytes = 0;   // the data after this header (a part's own length)
  std::int64_t ImageBytes = 0;  // the whole image
  bool HiRom = false;
  std::int64_t SramKbit = 0;  // 0: none
  bool Dsp = false;
  bool MoreParts = false;
};

// How the parts of a big image are named.
enum class PartNaming : std::uint8_t {
  None,             // the layout keeps no parts
  NumberedSuffix,   // NAME.1, NAME.2 ... NAME.9
  GameDoctorFiles,  // SF + size in Mbit + an id + A.078, then B.078, C.078 ...
};

struct CopierLayoutRow {
  CopierLayout Layout;
  const char* Key;   // the word scripts see ("smc", "swc", "fig", "gd3", "ufo", "headerless")
  const char* Name;  // the format line's text
  // The extensions a file of it takes, upper case; the first is the one written. Each is also
  // a target of a conversion (--to smc ... --to sfc).
  std::array<const char*, 3> Extensions;
  std::int64_t HeaderSize;  // 512, or 0
  // Its ID in the header's bytes; null: none. IdIsProof: the ID alone makes the file a
  // headered one, whatever the design's sum test says.
  bool (*Tells)(const CopierHeader& header);
  bool IdIsProof;
  bool InterleavesHiRom;
  PartNaming Parts;
  std::int64_t DefaultPartBytes;                                    // 0 where it keeps no parts
  CopierHeaderFields (*Read)(const CopierHeader& header);           // null: says nothing
  void (*Write)(const CopierImageFacts& facts, CopierHeader& out);  // null: no header
};

// Every layout, the design's Super Magicom first after headerless.
std::span<const CopierLayoutRow> CopierLayouts();
const CopierLayoutRow& LayoutRow(CopierLayout layout);

// The layout a header's bytes tell. sumIsZero: the design's test passed (bytes 17..32 of the
// file sum to zero in a file 512 bytes over whole kilobytes); headerPossible: the file's size
// leaves room for a header (512 over whole kilobytes). Headerless when neither an ID that is
// proof nor the design's test says there is a header.
CopierLayout TellCopierLayout(const CopierHeader& first512, bool sumIsZero, bool headerPossible);

// A conversion's target: a layout and the extension it is written under.
struct CopierTarget {
  CopierLayout Layout = CopierLayout::Headerless;
  const char* Extension = "";
};
// The target a word names ("smc", "SWC", "sfc", ...), in either case; nothing for any other.
std::optional<CopierTarget> CopierTargetNamed(std::string_view word);
// Every target, in the table's order: smc swc fig gd3 ufo mgd rom sfc.
std::span<const CopierTarget> CopierTargets();

// The header a layout writes for facts, into out (all 512 bytes set). A layout without a header
// leaves out as it is.
void WriteCopierHeader(CopierLayout layout, const CopierImageFacts& facts, CopierHeader& out);
// What the header says, by the layout's reader.
CopierHeaderFields ReadCopierHeader(CopierLayout layout, const CopierHeader& header);

// Whether the layout stores this image interleaved: a HiROM or ExHiROM image in a layout that
// interleaves them.
bool StoresInterleaved(CopierLayout layout, bool hiRom);

}  // namespace vornis
