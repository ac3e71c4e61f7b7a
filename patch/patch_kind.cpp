/*
 * Tells the patch formats apart by comparing the first bytes with each format's signature, and
 * gives each kind its printable name.
 */
#include "patch/patch_kind.h"

#include <cstring>

namespace vornis {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, const char* magic) {
  const std::size_t n = std::strlen(magic);
  // The size is tested first, so memcmp never reads past a file shorter than the signature; an
  // empty file matches none.
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

}  // namespace

const char* PatchKindName(PatchKind kind) {
  switch (kind) {
    case PatchKind::Ips:
      return "IPS";
    case PatchKind::Ips32:
      return "IPS32";
    case PatchKind::Bps:
      return "BPS";
    case PatchKind::Ups:
      return "UPS";
    case PatchKind::Unknown:
      break;
  }
  return "not a patch";
}

PatchKind PatchKindOf(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "IPS32")) return PatchKind::Ips32;
  if (StartsWith(bytes, "PATCH")) return PatchKind::Ips;
  if (StartsWith(bytes, "BPS1")) return PatchKind::Bps;
  if (StartsWith(bytes, "UPS1")) return PatchKind::Ups;
  return PatchKind::Unknown;
}

}  // namespace vornis
