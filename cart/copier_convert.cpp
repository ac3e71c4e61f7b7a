#include "cart/copier_convert.h"

#include <cstring>

#include "cart/cart_features.h"
#include "cart/interleave.h"

namespace vornis {
namespace {

bool HasDsp(const CartInfoRecord& info) {
  for (const std::string& chip : DescribeCart(info).Chips)
    if (chip == "DSP") return true;
  return false;
}

// The design's layout a target stands nearest to, and its extension when not that one's own.
ImageFormat NearestFormat(const CopierTarget& t) {
  if (LayoutRow(t.Layout).HeaderSize > 0) return FormatSuperMagicom;
  return std::strcmp(t.Extension, "MGD") == 0 ? FormatMultiGameDoctor : FormatBinaryImage;
}

}  // namespace

CopierImageFacts ImageFactsOf(const CartInfoRecord& info, std::int64_t dataBytes) {
  CopierImageFacts f;
  f.DataBytes = dataBytes;
  f.ImageBytes = dataBytes;
  f.HiRom = info.Mapping != CartMapping::LoROM;
  f.SramKbit = DescribeCart(info).HasRam ? info.RamSizeKbit : 0;
  f.Dsp = HasDsp(info);
  return f;
}

CopierTarget DesignTarget(ImageFormat format) {
  switch (format) {
    case FormatSuperMagicom:
      return {CopierLayout::SuperMagicom, "SMC"};
    case FormatMultiGameDoctor:
      return {CopierLayout::Headerless, "MGD"};
    default:
      return {CopierLayout::Headerless, "ROM"};
  }
}

CopierConversion PlanCopierConversion(const CartInfoRecord& info, std::int64_t fileSize,
                                      CopierTarget target) {
  CopierConversion c;
  c.To = NearestFormat(target);
  const char* own = FormatExtension(c.To);
  if (std::strcmp(own, target.Extension) != 0) c.Extension = target.Extension;

  // The same layout again is a copy of the file under another name, not a conversion; the
  // headerless ones are the design's distinct choices (MGD, ROM) and SFC.
  if (target.Layout == info.Layout &&
      (info.Layout != CopierLayout::Headerless || c.To == info.Format)) {
    c.Refusal = std::string("already ") + LayoutRow(info.Layout).Name;
    c.Already = true;
    return c;
  }
  if (info.InterleaveUnclear) {
    c.Refusal =
        "its copier stores HiROM images interleaved and neither order shows a sound "
        "header; nothing written";
    return c;
  }

  const std::int64_t length = fileSize - info.HeaderSize;
  const CopierImageFacts facts = ImageFactsOf(info, length);
  // The Super Magicom and the Super Wild Card share one header form: a .smc copy of a file in
  // the later form keeps its fields.
  const CopierLayout headerLayout =
      target.Layout == CopierLayout::SuperMagicom && info.Layout == CopierLayout::SuperWildCard
          ? CopierLayout::SuperWildCard
          : target.Layout;
  if (LayoutRow(headerLayout).HeaderSize > 0) {
    CopierHeader header{};
    WriteCopierHeader(headerLayout, facts, header);
    c.Header.assign(header.begin(), header.end());
  }

  c.TargetInterleaved = StoresInterleaved(target.Layout, facts.HiRom);
  if (c.TargetInterleaved == info.Interleaved) return c;
  if (!CanInterleave(length)) {
    c.Refusal = c.TargetInterleaved ? "a HiROM image of this size cannot be stored interleaved"
                                    : "an interleaved image of this size cannot be put in order";
    return c;
  }
  // Block k of the copy: the plain block it holds, then where the source keeps that block.
  const std::int64_t blocks = length / InterleaveBlockSize;
  c.DataOrder.resize(static_cast<std::size_t>(blocks));
  for (std::int64_t k = 0; k < blocks; ++k) {
    std::int64_t pos = k * InterleaveBlockSize;
    if (c.TargetInterleaved) pos = PlainPosOfInterleaved(pos, length);
    if (info.Interleaved) pos = InterleavedPosOfPlain(pos, length);
    c.DataOrder[static_cast<std::size_t>(k)] =
        static_cast<std::uint32_t>(pos / InterleaveBlockSize);
  }
  return c;
}

}  // namespace vornis
