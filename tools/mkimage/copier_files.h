#pragma once
// Copier files as each copier writes them, built apart from the program: the builder's own
// headers (from the copiers' public header descriptions) and its own interleave, so that the
// program's reading and writing of them are held against a second implementation.
//
// Headers written (all 512 bytes, every byte not named 0):
//   Super Magicom  0-1 data in 8 KiB blocks (little endian)
//   Super Wild Card 0-1 as above; 2 emulation: 0x40 more parts, 0x30 HiROM (SRAM and DRAM
//                  mapped as mode 21), SRAM size in bits 3-2 (0 = 256 Kbit, 1 = 64, 2 = 16,
//                  3 = none); 8-10 AA BB 04
//   Pro Fighter    0-1 as above; 2 0x40 more parts; 3 0x80 HiROM; 4-5 77 83 (no DSP, no SRAM),
//                  47 83 (DSP), FD 82 (DSP and SRAM), DD 82 / DD 02 (SRAM, LoROM / HiROM)
//   Game Doctor    0-15 "GAME DOCTOR SF 3"; 16 0x80 / 0x82 (16 Kbit) / 0x81 (64 Kbit); 17-40
//                  the map: 4 Mbit pieces 0x20.. at 00H..F0H (LoROM: 8 pieces, twice;
//                  HiROM: the first half's pieces at 00H-30H, 40H-70H, 80H-B0H, C0H-F0H, the
//                  second half's at 40L-70L and C0L-F0L)
//   Super UFO      0-1 as above; 2 0x40 more parts; 8-15 "SUPERUFO"; 16 SRAM (1/0); 17 the
//                  image in Mbit; 18 0 HiROM, 1 LoROM
// Interleave (Game Doctor and Super UFO, HiROM images): in 32 KiB blocks, the file's block f
// holds plain block 2f + 1 for f < n and 2(f - n) after, n = size / 64 KiB; images over 4 MiB
// are interleaved in two parts, their first 4 MiB and the rest.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vornis::mkimage {

enum class Copier { SuperMagicom, SuperWildCard, ProFighter, GameDoctor, SuperUfo };

struct CopierRecipe {
  Copier Kind = Copier::SuperWildCard;
  bool HiRom = false;
  int SramKbit = 0;
  bool Dsp = false;
};

// The builder's interleave of a plain image (size a whole number of 64 KiB in each part).
std::vector<std::uint8_t> InterleaveBlocks(std::span<const std::uint8_t> plain);

// The 512-byte header of a file holding dataBytes of an image of imageBytes (a part holds less),
// with "more parts follow" set when more is true.
std::vector<std::uint8_t> CopierHeaderOf(const CopierRecipe& recipe, std::int64_t dataBytes,
                                         std::int64_t imageBytes, bool more = false);

// A whole copier file of a plain (headerless) image: its header, then the image, interleaved
// where the copier stores a HiROM image so.
std::vector<std::uint8_t> CopierFileOf(std::span<const std::uint8_t> plain,
                                       const CopierRecipe& recipe);

// The parts a copier keeps a big image in, each with its own header: pieces of partBytes of
// the file's data (interleaved where the copier does), the last one shorter.
std::vector<std::vector<std::uint8_t>> CopierPartsOf(std::span<const std::uint8_t> plain,
                                                     const CopierRecipe& recipe,
                                                     std::int64_t partBytes);

}  // namespace vornis::mkimage
