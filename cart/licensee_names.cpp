#include "cart/licensee_names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vornis {
namespace {

// Nintendo gives each licensee one code for all of its systems: the old one-byte code in the
// header, and from 1993 the same company's two-character maker code in the extended header,
// with 0x33 in the old byte to say so. The lists below are the codes public documentation
// names, written out here with short company names:
//   - Pan Docs, "The Cartridge Header", sections "014B - Old licensee code" (the known old
//     codes) and "0144-0145 - New licensee code" (the known two-character codes), by the
//     gbdev community: https://gbdev.io/pandocs/The_Cartridge_Header.html
//   - the Super NES header layout (maker code at 0xFFB0 when 0xFFDA holds 0x33): the SNES
//     development wiki, https://snes.nesdev.org/wiki/ROM_header, and "SNES ROM Header" in the
//     PVSnesLib wiki, https://github.com/alekmaul/pvsneslib/wiki/SNES-ROM-Header
// Where the two lists give one code different names, each list keeps its own: the byte is
// looked up in the old list, a maker code in the new list and then, being two hexadecimal
// digits, in the old one.

using OldEntry = std::pair<std::uint8_t, std::string_view>;
constexpr OldEntry OldLicensees[] = {
    {0x00, "None"},
    {0x01, "Nintendo"},
    {0x08, "Capcom"},
    {0x09, "Hot-B"},
    {0x0A, "Jaleco"},
    {0x0B, "Coconuts Japan"},
    {0x0C, "Elite Systems"},
    {0x13, "Electronic Arts"},
    {0x18, "Hudson Soft"},
    {0x19, "ITC Entertainment"},
    {0x1A, "Yanoman"},
    {0x1D, "Japan Clary"},
    {0x1F, "Virgin Games"},
    {0x24, "PCM Complete"},
    {0x25, "San-X"},
    {0x28, "Kemco"},
    {0x29, "SETA"},
    {0x30, "Infogrames"},
    {0x31, "Nintendo"},
    {0x32, "Bandai"},
    {0x34, "Konami"},
    {0x35, "HectorSoft"},
    {0x38, "Capcom"},
    {0x39, "Banpresto"},
    {0x3C, "Entertainment Interactive"},
    {0x3E, "Gremlin"},
    {0x41, "Ubi Soft"},
    {0x42, "Atlus"},
    {0x44, "Malibu Interactive"},
    {0x46, "Angel"},
    {0x47, "Spectrum HoloByte"},
    {0x49, "Irem"},
    {0x4A, "Virgin Games"},
    {0x4D, "Malibu Interactive"},
    {0x4F, "U.S. Gold"},
    {0x50, "Absolute"},
    {0x51, "Acclaim"},
    {0x52, "Activision"},
    {0x53, "Sammy USA"},
    {0x54, "GameTek"},
    {0x55, "Park Place"},
    {0x56, "LJN"},
    {0x57, "Matchbox"},
    {0x59, "Milton Bradley"},
    {0x5A, "Mindscape"},
    {0x5B, "Romstar"},
    {0x5C, "Naxat Soft"},
    {0x5D, "Tradewest"},
    {0x60, "Titus"},
    {0x61, "Virgin Games"},
    {0x67, "Ocean Software"},
    {0x69, "Electronic Arts"},
    {0x6E, "Elite Systems"},
    {0x6F, "Electro Brain"},
    {0x70, "Infogrames"},
    {0x71, "Interplay"},
    {0x72, "Broderbund"},
    {0x73, "Sculptured Software"},
    {0x75, "The Sales Curve"},
    {0x78, "THQ"},
    {0x79, "Accolade"},
    {0x7A, "Triffix Entertainment"},
    {0x7C, "MicroProse"},
    {0x7F, "Kemco"},
    {0x80, "Misawa Entertainment"},
    {0x83, "LOZC G."},
    {0x86, "Tokuma Shoten"},
    {0x8B, "Bullet-Proof Software"},
    {0x8C, "Vic Tokai"},
    {0x8E, "Ape"},
    {0x8F, "I'Max"},
    {0x91, "Chunsoft"},
    {0x92, "Video System"},
    {0x93, "Tsuburaya Productions"},
    {0x95, "Varie"},
    {0x96, "Yonezawa/S'Pal"},
    {0x97, "Kemco"},
    {0x99, "Arc"},
    {0x9A, "Nihon Bussan"},
    {0x9B, "Tecmo"},
    {0x9C, "Imagineer"},
    {0x9D, "Banpresto"},
    {0x9F, "Nova"},
    {0xA1, "Hori Electric"},
    {0xA2, "Bandai"},
    {0xA4, "Konami"},
    {0xA6, "Kawada"},
    {0xA7, "Takara"},
    {0xA9, "Technos Japan"},
    {0xAA, "Broderbund"},
    {0xAC, "Toei Animation"},
    {0xAD, "Toho"},
    {0xAF, "Namco"},
    {0xB0, "Acclaim"},
    {0xB1, "ASCII or Nexsoft"},
    {0xB2, "Bandai"},
    {0xB4, "Square Enix"},
    {0xB6, "HAL Laboratory"},
    {0xB7, "SNK"},
    {0xB9, "Pony Canyon"},
    {0xBA, "Culture Brain"},
    {0xBB, "Sunsoft"},
    {0xBD, "Sony Imagesoft"},
    {0xBF, "Sammy"},
    {0xC0, "Taito"},
    {0xC2, "Kemco"},
    {0xC3, "Square"},
    {0xC4, "Tokuma Shoten"},
    {0xC5, "Data East"},
    {0xC6, "Tonkin House"},
    {0xC8, "Koei"},
    {0xC9, "UFL"},
    {0xCA, "Ultra Games"},
    {0xCB, "VAP"},
    {0xCC, "Use Corporation"},
    {0xCD, "Meldac"},
    {0xCE, "Pony Canyon"},
    {0xCF, "Angel"},
    {0xD0, "Taito"},
    {0xD1, "SOFEL"},
    {0xD2, "Quest"},
    {0xD3, "Sigma Enterprises"},
    {0xD4, "ASK Kodansha"},
    {0xD6, "Naxat Soft"},
    {0xD7, "Copya System"},
    {0xD9, "Banpresto"},
    {0xDA, "Tomy"},
    {0xDB, "LJN"},
    {0xDD, "Nippon Computer Systems"},
    {0xDE, "Human Entertainment"},
    {0xDF, "Altron"},
    {0xE0, "Jaleco"},
    {0xE1, "Towa Chiki"},
    {0xE2, "Yutaka"},
    {0xE3, "Varie"},
    {0xE5, "Epoch"},
    {0xE7, "Athena"},
    {0xE8, "Asmik Ace"},
    {0xE9, "Natsume"},
    {0xEA, "King Records"},
    {0xEB, "Atlus"},
    {0xEC, "Epic/Sony Records"},
    {0xEE, "IGS"},
    {0xF0, "A Wave"},
    {0xF3, "Extreme Entertainment"},
    {0xFF, "LJN"},
};

using NewEntry = std::pair<std::string_view, std::string_view>;
constexpr NewEntry NewMakers[] = {
    {"00", "None"},
    {"01", "Nintendo R&D1"},
    {"08", "Capcom"},
    {"13", "Electronic Arts"},
    {"18", "Hudson Soft"},
    {"19", "B-AI"},
    {"20", "KSS"},
    {"22", "Planning Office WADA"},
    {"24", "PCM Complete"},
    {"25", "San-X"},
    {"28", "Kemco"},
    {"29", "SETA"},
    {"30", "Viacom"},
    {"31", "Nintendo"},
    {"32", "Bandai"},
    {"33", "Ocean Software/Acclaim"},
    {"34", "Konami"},
    {"35", "HectorSoft"},
    {"37", "Taito"},
    {"38", "Hudson Soft"},
    {"39", "Banpresto"},
    {"41", "Ubi Soft"},
    {"42", "Atlus"},
    {"44", "Malibu Interactive"},
    {"46", "Angel"},
    {"47", "Bullet-Proof Software"},
    {"49", "Irem"},
    {"50", "Absolute"},
    {"51", "Acclaim"},
    {"52", "Activision"},
    {"53", "Sammy USA"},
    {"54", "Konami"},
    {"55", "Hi Tech Expressions"},
    {"56", "LJN"},
    {"57", "Matchbox"},
    {"58", "Mattel"},
    {"59", "Milton Bradley"},
    {"60", "Titus"},
    {"61", "Virgin Games"},
    {"64", "Lucasfilm Games"},
    {"67", "Ocean Software"},
    {"69", "Electronic Arts"},
    {"70", "Infogrames"},
    {"71", "Interplay"},
    {"72", "Broderbund"},
    {"73", "Sculptured Software"},
    {"75", "The Sales Curve"},
    {"78", "THQ"},
    {"79", "Accolade"},
    {"80", "Misawa Entertainment"},
    {"83", "LOZC G."},
    {"86", "Tokuma Shoten"},
    {"87", "Tsukuda Original"},
    {"91", "Chunsoft"},
    {"92", "Video System"},
    {"93", "Ocean Software/Acclaim"},
    {"95", "Varie"},
    {"96", "Yonezawa/S'Pal"},
    {"97", "Kaneko"},
    {"99", "Pack-In-Video"},
    {"9H", "Bottom Up"},
    {"A4", "Konami"},
    {"BL", "MTO"},
    {"DK", "Kodansha"},
};

template <typename Entries, typename Key>
constexpr bool SortedAndUnique(const Entries& entries, Key key) {
  for (std::size_t i = 1; i < std::size(entries); ++i)
    if (!(key(entries[i - 1]) < key(entries[i]))) return false;
  return true;
}
static_assert(SortedAndUnique(OldLicensees, [](const OldEntry& e) { return e.first; }));
static_assert(SortedAndUnique(NewMakers, [](const NewEntry& e) { return e.first; }));

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view OldLicenseeName(std::uint8_t code) {
  const auto* end = std::end(OldLicensees);
  const auto* at = std::lower_bound(std::begin(OldLicensees), end, code,
                                    [](const OldEntry& e, std::uint8_t c) { return e.first < c; });
  return at != end && at->first == code ? at->second : std::string_view{};
}

std::string_view NewMakerName(std::string_view code) {
  if (code.size() != 2) return {};
  const auto* end = std::end(NewMakers);
  const auto* at =
      std::lower_bound(std::begin(NewMakers), end, code,
                       [](const NewEntry& e, std::string_view c) { return e.first < c; });
  if (at != end && at->first == code) return at->second;
  const int high = HexDigit(code[0]), low = HexDigit(code[1]);
  if (high < 0 || low < 0) return {};
  const auto old = static_cast<std::uint8_t>(high * 16 + low);
  return old == 0x33 ? std::string_view{} : OldLicenseeName(old);
}

}  // namespace vornis
