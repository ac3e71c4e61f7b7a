// vornis-mkimage: writes a sample cartridge image.
//
//   vornis-mkimage FILE [--mbit N] [--size BYTES] [--header] [--sum17 HEX32] [--name TEXT]
//                       [--type N] [--rom CODE] [--ram CODE] [--maker HH LL] [--version N]
//                       [--sparse]
//
// --mbit sets the size and ROM size code of a whole image; --size and --rom then override.
// --sum17 gives file bytes 17..32 as 32 hexadecimal digits.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/mkimage/image_builder.h"

namespace {

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "vornis-mkimage: %s\n", why);
  std::fprintf(stderr,
               "usage: vornis-mkimage FILE [--mbit N] [--size BYTES] [--header] [--sum17 HEX32]\n"
               "       [--name TEXT] [--type N] [--rom CODE] [--ram CODE] [--maker HH LL]\n"
               "       [--version N] [--sparse]\n");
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

}  // namespace

int main(int argc, char** argv) {
  using vornis::mkimage::ImageRecipe;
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
  if (!vornis::mkimage::WriteImage(argv[1], recipe)) {
    std::fprintf(stderr, "vornis-mkimage: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
