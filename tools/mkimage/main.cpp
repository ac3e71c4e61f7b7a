// vornis-mkimage: writes a sample cartridge image.
//
//   vornis-mkimage FILE [--mbit N] [--size BYTES] [--header] [--sum17 HEX32] [--name TEXT]
//                       [--type N] [--rom CODE] [--ram CODE] [--maker HH LL] [--version N]
//                       [--sparse] [--layout lorom|hirom|exhirom] [--mapmode N]
//                       [--reset N] [--pair CHECKSUM COMPLEMENT] [--bank0 zero|data]
//                       [--ext MAKER GAME [EXPANSION-RAM-CODE [SUBTYPE]]]
//                       [--copier smc|swc|fig|gd3|ufo]
//
// --mbit sets the size and ROM size code of a whole image; --size and --rom then override.
// --sum17 gives file bytes 17..32 as 32 hexadecimal digits.
// --layout lays the image out as a real cartridge of that mapping: the header at its place,
// its map-mode byte, reset vector 0x8000, the true checksum and complement, and (HiROM and
// ExHiROM) a zero first 32 KiB; --mapmode, --reset, --pair and --bank0 then override.
// --ext writes the extended header before the header: a 2-character maker code, a
// 4-character game code and, when given, the expansion RAM code and the chip sub-type (the
// maker's licensee byte 0x33 is --maker's to set).
// --copier writes the image (made headerless) as that copier's file: its own header in front,
// interleaved where the copier stores a HiROM image so (tools/mkimage/copier_files.h).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"

namespace {

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "vornis-mkimage: %s\n", why);
  std::fprintf(stderr,
               "usage: vornis-mkimage FILE [--mbit N] [--size BYTES] [--header] [--sum17 HEX32]\n"
               "       [--name TEXT] [--type N] [--rom CODE] [--ram CODE] [--maker HH LL]\n"
               "       [--version N] [--sparse] [--layout lorom|hirom|exhirom] [--mapmode N]\n"
               "       [--reset N] [--pair CHECKSUM COMPLEMENT] [--bank0 zero|data]\n"
               "       [--ext MAKER GAME [EXPANSION-RAM-CODE [SUBTYPE]]]\n"
               "       [--copier smc|swc|fig|gd3|ufo]\n");
  std::exit(2);
}

long long Number(const char* text, long long max) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || v < 0 || v > max) Usage("bad number");
  return v;
}

std::uint8_t Byte(const char* text) {
  return static_cast<std::uint8_t>(Number(text, 255));
}

std::uint16_t Word(const char* text) {
  return static_cast<std::uint16_t>(Number(text, 0xFFFF));
}

}  // namespace

int main(int argc, char** argv) {
  using vornis::CartMapping;
  using vornis::mkimage::ImageRecipe;
  std::optional<CartMapping> mapping;
  std::optional<vornis::mkimage::Copier> copier;
  std::optional<std::uint8_t> mapMode;
  std::optional<std::uint16_t> reset, pairChecksum, pairComplement;
  std::optional<bool> zeroBank;
  if (argc < 2 || argv[1][0] == '-') Usage("no output file");
  ImageRecipe recipe;
  bool header = false, sizeSet = false, romSet = false;
  long long mbit = -1, size = 0;
  std::uint8_t rom = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) Usage("missing value");
      return argv[++i];
    };
    if (a == "--mbit") {
      mbit = Number(next(), 1 << 16);
    } else if (a == "--size") {
      size = Number(next(), 1LL << 40);
      sizeSet = true;
    } else if (a == "--header") {
      header = true;
    } else if (a == "--sum17") {
      const std::string hex = next();
      if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Usage("--sum17 takes 32 hexadecimal digits");
      std::array<std::uint8_t, 16> b{};
      for (std::size_t k = 0; k < 16; ++k)
        b[k] = static_cast<std::uint8_t>(std::strtoul(hex.substr(2 * k, 2).c_str(), nullptr, 16));
      recipe.HeaderSumBytes = b;
    } else if (a == "--name") {
      recipe.Name = next();
    } else if (a == "--type") {
      recipe.RomType = Byte(next());
    } else if (a == "--rom") {
      rom = Byte(next());
      romSet = true;
    } else if (a == "--ram") {
      recipe.RamSizeCode = Byte(next());
    } else if (a == "--maker") {
      recipe.MakerHigh = Byte(next());
      recipe.MakerLow = Byte(next());
    } else if (a == "--version") {
      recipe.Version = Byte(next());
    } else if (a == "--sparse") {
      recipe.Sparse = true;
    } else if (a == "--layout") {
      const std::string m = next();
      if (m == "lorom")
        mapping = CartMapping::LoROM;
      else if (m == "hirom")
        mapping = CartMapping::HiROM;
      else if (m == "exhirom")
        mapping = CartMapping::ExHiROM;
      else
        Usage("--layout takes lorom, hirom or exhirom");
    } else if (a == "--mapmode") {
      mapMode = Byte(next());
    } else if (a == "--reset") {
      reset = Word(next());
    } else if (a == "--pair") {
      pairChecksum = Word(next());
      pairComplement = Word(next());
    } else if (a == "--bank0") {
      const std::string b = next();
      if (b != "zero" && b != "data") Usage("--bank0 takes zero or data");
      zeroBank = b == "zero";
    } else if (a == "--ext") {
      const std::string maker = next();
      const std::string game = next();
      if (maker.size() != 2 || game.size() != 4) Usage("--ext takes 2 and 4 characters");
      std::uint8_t ram = 0, subtype = 0;
      if (i + 1 < argc && argv[i + 1][0] != '-') ram = Byte(next());
      if (i + 1 < argc && argv[i + 1][0] != '-') subtype = Byte(next());
      recipe.ExtendedHeader = vornis::mkimage::ExtendedHeaderOf(maker, game, ram, subtype);
    } else if (a == "--copier") {
      const std::string c = next();
      using vornis::mkimage::Copier;
      if (c == "smc")
        copier = Copier::SuperMagicom;
      else if (c == "swc")
        copier = Copier::SuperWildCard;
      else if (c == "fig")
        copier = Copier::ProFighter;
      else if (c == "gd3")
        copier = Copier::GameDoctor;
      else if (c == "ufo")
        copier = Copier::SuperUfo;
      else
        Usage("--copier takes smc, swc, fig, gd3 or ufo");
    } else {
      Usage("unknown option");
    }
  }
  if (mbit >= 0) {
    const ImageRecipe whole = vornis::mkimage::ImageOfMbit(static_cast<int>(mbit), header);
    recipe.Size = whole.Size;
    recipe.RomSizeCode = whole.RomSizeCode;
  }
  recipe.CopierHeader = header;
  if (sizeSet) recipe.Size = size;
  if (romSet) recipe.RomSizeCode = rom;
  if (mapMode || reset || pairChecksum || zeroBank) {
    if (!mapping) Usage("--mapmode, --reset, --pair and --bank0 need --layout");
  }
  if (mapping) {
    vornis::mkimage::CartLayout layout;
    layout.Mapping = *mapping;
    layout.MapMode = mapMode.value_or(vornis::mkimage::MapModeOf(*mapping));
    layout.ResetVector = reset.value_or(0x8000);
    layout.ZeroFirstBank = zeroBank.value_or(*mapping != CartMapping::LoROM);
    recipe.Layout = layout;
    if (pairChecksum) {
      recipe.Layout->Checksum = *pairChecksum;
      recipe.Layout->Complement = *pairComplement;
    } else if (!recipe.Sparse) {
      recipe = vornis::mkimage::WithTrueChecksum(recipe);
    }
  }
  if (copier) {
    if (header || recipe.Sparse) Usage("--copier makes its own header, and no sparse file");
    const vornis::mkimage::CopierRecipe c{*copier, mapping && *mapping != CartMapping::LoROM, 0,
                                          false};
    if (!vornis::mkimage::WriteFile(
            argv[1], vornis::mkimage::CopierFileOf(vornis::mkimage::ImageBytes(recipe), c))) {
      std::fprintf(stderr, "vornis-mkimage: %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    return 0;
  }
  if (!vornis::mkimage::WriteImage(argv[1], recipe)) {
    std::fprintf(stderr, "vornis-mkimage: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
