#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cart/split_file.h"
#include "tests/cart/probe_fixture.h"

namespace vornis::test {
namespace {

using SamplesTest = ProbeFixture;

// `make run` starts the program on this folder, so each sample must show what it is there for.
TEST_F(SamplesTest, EverySampleProbesAsIntended) {
  const std::string command =
      std::string("bash '") + VORNIS_MAKE_SAMPLES + "' '" + VORNIS_MKIMAGE + "' samples >/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::filesystem::current_path("samples");

  struct Case {
    const char* name;
    ImageFormat format;  // 0: not an image
    std::int32_t romMbit;
    bool split;  // the file holds only a part of the image
    CartMapping mapping = CartMapping::LoROM;
  } cases[] = {
      {"SKYRAID.SMC", FormatSuperMagicom, 8, false},
      {"CROWN.SMC", FormatSuperMagicom, 16, false},
      {"ROBOWAR.MGD", FormatMultiGameDoctor, 4, false},
      {"HIGHWAY.MGD", FormatMultiGameDoctor, 8, false, CartMapping::HiROM},
      {"TRILOGY.SMC", FormatSuperMagicom, 32, false},
      {"BIGGAME1.SMC", FormatSuperMagicom, 16, true},
      {"MORE/PUZZLE.ROM", FormatMultiGameDoctor, 2, false},
      {"README.TXT", FormatNotAnImage, 0, false},
      {"MORE", FormatNotAnImage, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = std::filesystem::is_directory(c.name)
                          ? std::int64_t{4096}
                          : static_cast<std::int64_t>(std::filesystem::file_size(c.name));
    const bool image = Probe(Entry(c.name, size));
    EXPECT_EQ(image, c.format != FormatNotAnImage);
    EXPECT_EQ(CartInfo.Format, c.format);
    if (!image) continue;
    EXPECT_EQ(CartInfo.RomSizeMbit, c.romMbit);
    EXPECT_EQ(IsSplitFile(size, CartInfo), c.split);
    EXPECT_EQ(CartInfo.Mapping, c.mapping);
  }
}

}  // namespace
}  // namespace vornis::test
