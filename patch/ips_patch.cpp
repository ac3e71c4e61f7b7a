#include "patch/ips_patch.h"

#include <algorithm>
#include <cstring>

#include "patch/patch_kind.h"

namespace vornis {
namespace {

std::int64_t BigEndian(std::span<const std::uint8_t> bytes) {
  std::int64_t value = 0;
  for (const std::uint8_t b : bytes) value = value << 8 | b;
  return value;
}

PatchFault At(std::size_t at, const char* reason) {
  return PatchFault{reason, static_cast<std::int64_t>(at)};
}

}  // namespace

std::optional<PatchFault> ReadIps(std::span<const std::uint8_t> patch, IpsFacts& facts,
                                  const std::function<void(const IpsRecord&)>& each) {
  facts = {};
  if (static_cast<std::int64_t>(patch.size()) > MaxPatchSize)
    return At(0, "the patch is larger than any patch for a cartridge");
  const PatchKind kind = PatchKindOf(patch);
  if (kind != PatchKind::Ips && kind != PatchKind::Ips32) return At(0, "not an IPS patch");
  facts.Wide = kind == PatchKind::Ips32;
  const std::size_t offsetBytes = facts.Wide ? 4 : 3;
  const std::int64_t endMark = facts.Wide ? 0x45454F46 : 0x454F46;  // "EEOF", "EOF"
  std::size_t at = facts.Wide ? 5 : 5;  // "IPS32" and "PATCH" are both five bytes
  for (;;) {
    if (patch.size() - at < offsetBytes) return At(at, "the patch ends before its end marker");
    const std::int64_t offset = BigEndian(patch.subspan(at, offsetBytes));
    if (offset == endMark) {
      at += offsetBytes;
      break;
    }
    IpsRecord record;
    const std::size_t recordAt = at;
    record.PatchAt = static_cast<std::int64_t>(at);
    record.Offset = offset;
    if (patch.size() - at < offsetBytes + 2) return At(recordAt, "the patch ends inside a record");
    std::int64_t length = BigEndian(patch.subspan(at + offsetBytes, 2));
    at += offsetBytes + 2;
    if (length == 0) {
      if (patch.size() - at < 3) return At(recordAt, "the patch ends inside a run record");
      length = BigEndian(patch.subspan(at, 2));
      record.Run = true;
      record.RunByte = patch[at + 2];
      at += 3;
      // A run of no bytes writes nothing; it breaks nothing either.
    } else {
      if (patch.size() - at < static_cast<std::size_t>(length))
        return At(recordAt, "a record reaches past the end of the patch");
      record.Data = patch.subspan(at, static_cast<std::size_t>(length));
      at += static_cast<std::size_t>(length);
    }
    record.Length = length;
    if (offset + length > MaxPatchTarget)
      return At(recordAt, "a record writes past 64 MiB, larger than any cartridge image");
    ++facts.Records;
    facts.LowestAt = facts.LowestAt < 0 ? offset : std::min(facts.LowestAt, offset);
    facts.HighestEnd = std::max(facts.HighestEnd, offset + length);
    if (each) each(record);
  }
  const std::size_t left = patch.size() - at;
  if (left == offsetBytes) {
    facts.CutTo = BigEndian(patch.subspan(at, offsetBytes));
    if (*facts.CutTo > MaxPatchTarget)
      return At(at, "the length to cut to is larger than any cartridge image");
  } else if (left != 0) {
    return At(at, "bytes follow the end marker");
  }
  return std::nullopt;
}

std::optional<PatchFault> ApplyIps(std::span<const std::uint8_t> patch,
                                   std::vector<std::uint8_t>& target, std::int64_t shift) {
  // Checked whole first, so that a patch that breaks half-way leaves target as it was.
  IpsFacts facts;
  if (auto fault = ReadIps(patch, facts)) return fault;
  ReadIps(patch, facts, [&](const IpsRecord& record) {
    std::int64_t from = record.Offset - shift;
    std::int64_t length = record.Length;
    if (from < 0) {
      length += from;
      from = 0;
    }
    if (length <= 0) return;
    const auto end = static_cast<std::size_t>(from + length);
    if (end > target.size()) target.resize(end, 0);
    std::uint8_t* out = target.data() + from;
    if (record.Run)
      std::memset(out, record.RunByte, static_cast<std::size_t>(length));
    else
      std::memcpy(out, record.Data.data() + (record.Length - length),
                  static_cast<std::size_t>(length));
  });
  if (facts.CutTo) {
    const std::int64_t cut = std::max<std::int64_t>(*facts.CutTo - shift, 0);
    if (static_cast<std::size_t>(cut) < target.size()) target.resize(static_cast<std::size_t>(cut));
  }
  return std::nullopt;
}

}  // namespace vornis
