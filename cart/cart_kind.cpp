#include "cart/cart_kind.h"

#include <cstring>

namespace vornis {
namespace {

constexpr char SufamiId[] = "BANDAI SFC-ADX";
constexpr char SufamiBios[] = "SFC-ADX BACKUP";
constexpr std::size_t SufamiTitleAt = 0x10, SufamiTitleLength = 14;

constexpr std::size_t BsTitleLength = 16;
constexpr std::size_t BsMonthAt = 0x16, BsDayAt = 0x17, BsMapAt = 0x18, BsTypeAt = 0x19,
                      BsFixedAt = 0x1A;

std::string Trimmed(const std::uint8_t* bytes, std::size_t n) {
  while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == 0)) --n;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

const char* CartKindKey(CartKind kind) {
  switch (kind) {
    case CartKind::Satellaview:
      return "satellaview";
    case CartKind::SufamiTurbo:
      return "sufami_turbo";
    case CartKind::SufamiTurboBios:
      return "sufami_turbo_bios";
    case CartKind::Cartridge:
      break;
  }
  return "cartridge";
}

const char* CartKindName(CartKind kind) {
  switch (kind) {
    case CartKind::Satellaview:
      return "Satellaview memory pack";
    case CartKind::SufamiTurbo:
      return "Sufami Turbo game";
    case CartKind::SufamiTurboBios:
      return "Sufami Turbo BIOS";
    case CartKind::Cartridge:
      break;
  }
  return "cartridge";
}

std::string CartKindText(std::uint8_t kindCode, int month, int day) {
  const auto kind = static_cast<CartKind>(kindCode);
  if (kind == CartKind::Cartridge) return {};
  std::string text = CartKindName(kind);
  if (kind == CartKind::Satellaview && month > 0)
    text += ", dated " + std::to_string(month) + "/" + std::to_string(day);
  return text;
}

std::optional<CartKindFacts> SufamiTurboOf(const std::uint8_t* first32) {
  if (std::memcmp(first32, SufamiId, sizeof SufamiId - 1) != 0) return std::nullopt;
  CartKindFacts f;
  const std::uint8_t* title = first32 + SufamiTitleAt;
  f.Kind = std::memcmp(title, SufamiBios, sizeof SufamiBios - 1) == 0 ? CartKind::SufamiTurboBios
                                                                      : CartKind::SufamiTurbo;
  f.Title = Trimmed(title, SufamiTitleLength);
  return f;
}

std::optional<CartKindFacts> SatellaviewOf(const HeaderBlock& b, CartMapping place) {
  const std::uint8_t map = b[BsMapAt] & 0xEF;
  const bool mapFits = place == CartMapping::LoROM ? map == 0x20 : map == 0x21;
  if (place == CartMapping::ExHiROM || !mapFits) return std::nullopt;
  if ((b[BsTypeAt] & 0x4F) != 0 || (b[BsFixedAt] != 0x33 && b[BsFixedAt] != 0xFF))
    return std::nullopt;
  const int month = b[BsMonthAt] >> 4, day = b[BsDayAt] >> 3;
  if (month > 12 || (b[BsMonthAt] & 0x0F) != 0 || (b[BsDayAt] & 0x07) != 0) return std::nullopt;
  // A title of text: no control byte in it (Shift-JIS and katakana are text).
  bool any = false;
  for (std::size_t i = 0; i < BsTitleLength; ++i) {
    if (b[i] != 0 && b[i] < 0x20) return std::nullopt;
    any = any || (b[i] != 0 && b[i] != ' ');
  }
  if (!any) return std::nullopt;
  CartKindFacts f;
  f.Kind = CartKind::Satellaview;
  f.Title = Trimmed(b.data(), BsTitleLength);
  f.Month = month;
  f.Day = day;
  return f;
}

}  // namespace vornis
