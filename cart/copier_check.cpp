#include "cart/copier_check.h"

#include "cart/cart_features.h"
#include "cart/split_file.h"

namespace vornis {
namespace {

std::string YesNo(bool b) {
  return b ? "yes" : "no";
}

std::string KbitText(std::int64_t kbit) {
  return kbit == 0 ? "none" : std::to_string(kbit) + "Kbit";
}

std::string PartText(bool more) {
  return more ? "more parts follow" : "last part";
}

// The SRAM the cartridge has, by its header: none unless its type keeps RAM.
std::int64_t CartSramKbit(const CartInfoRecord& info) {
  const CartFeatures c = DescribeCart(info);
  return c.HasRam ? info.RamSizeKbit : 0;
}

bool CartHasDsp(const CartInfoRecord& info) {
  for (const std::string& chip : DescribeCart(info).Chips)
    if (chip == "DSP") return true;
  return false;
}

}  // namespace

std::string CopierFieldCheck::Text() const {
  return Matches ? Says + ", matches" : "says " + Says + ", image is " + ImageIs;
}

std::string SizeText(std::int64_t bytes) {
  if (bytes % BytesPerMbit == 0) return std::to_string(bytes / BytesPerMbit) + "Mbit";
  return std::to_string(bytes / 1024) + "KB";
}

std::vector<CopierFieldCheck> CheckCopierHeader(const CartInfoRecord& info, std::int64_t fileSize) {
  std::vector<CopierFieldCheck> out;
  if (info.HeaderSize == 0) return out;
  const CopierHeaderFields& says = info.CopierSays;
  const std::int64_t data = fileSize - info.HeaderSize;
  if (says.DataBytes) {
    // The size field counts 8 KiB blocks, rounded up.
    const bool same = (*says.DataBytes + 8191) / 8192 == (data + 8191) / 8192;
    out.push_back({"size", " Copier Size: ", SizeText(*says.DataBytes), SizeText(data), same});
  }
  const bool hiRom = info.Mapping != CartMapping::LoROM;
  if (says.HiRom)
    out.push_back(
        {"hirom", "Copier HiROM: ", YesNo(*says.HiRom), YesNo(hiRom), *says.HiRom == hiRom});
  const std::int64_t sram = CartSramKbit(info);
  if (says.SramKbit) {
    // A copier gives a game at least what it needs; more is no fault only where the copier
    // has no smaller size, so the field matches when it is the least size that holds it.
    const std::int64_t want = sram == 0 ? 0 : sram <= 16 ? 16 : sram <= 64 ? 64 : 256;
    out.push_back({"sram", " Copier SRAM: ", KbitText(*says.SramKbit), KbitText(sram),
                   *says.SramKbit == want || *says.SramKbit == sram});
  } else if (says.SramUsed) {
    out.push_back({"sram", " Copier SRAM: ", YesNo(*says.SramUsed), YesNo(sram > 0),
                   *says.SramUsed == (sram > 0)});
  }
  if (says.Dsp) {
    const bool dsp = CartHasDsp(info);
    out.push_back({"dsp", "  Copier DSP: ", YesNo(*says.Dsp), YesNo(dsp), *says.Dsp == dsp});
  }
  if (says.MoreParts) {
    // A part that is not the last holds less than the cartridge.
    const bool part = data / BytesPerMbit < info.RomSizeMbit && IsSplitFile(fileSize, info);
    out.push_back({"parts", "  More Parts: ", PartText(*says.MoreParts), PartText(part),
                   *says.MoreParts == part});
  }
  return out;
}

std::string CopierLayoutText(const CartInfoRecord& info) {
  std::string text = LayoutRow(info.Layout).Name;
  if (info.Interleaved) text += ", interleaved";
  if (info.InterleaveUnclear) text += ", order not told (no sound header either way)";
  return text;
}

}  // namespace vornis
