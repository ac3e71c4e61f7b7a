#pragma once
// The probe's result: one record for the whole program, overwritten by every probe. Its fields
// are valid only after ProbeImage returned true; after false only FormatName and Format are.

#include <array>
#include <cstdint>

#include "common/counted_string.h"
#include "common/image_format.h"

namespace vornis {

struct CartInfoRecord {
  ImageFormat Format = FormatNotAnImage;
  ImageFormat DefaultTarget = FormatNotAnImage;
  CountedString<22> FormatName;
  CountedString<22> RomName;
  std::uint8_t RomType = 0;
  std::uint8_t Version = 0;
  // Sizes are wider than the cartridge header's codes strictly need, so that no code can
  // overflow them (see the probe).
  std::int32_t RomSizeMbit = 0;
  std::int64_t RamSizeKbit = 0;
  std::uint16_t MakerId = 0;
  std::int16_t HeaderSize = 0;
  CountedString<255> MakerName;
};

extern CartInfoRecord CartInfo;

// Names of the cartridge types, indexed by RomType.
extern const std::array<const char*, 3> RomTypeNames;
// The type values that have a name.
constexpr bool InAcceptedRomTypes(std::uint8_t romType) { return romType <= 2; }

}  // namespace vornis
