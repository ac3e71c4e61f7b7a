// The facts beyond the probe are read only from the file the probe read: given a record that
// is stale by then, the read refuses rather than describes another file.

#include "cli/image_facts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cart/probe.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

TEST(ImageFacts, AStaleRecordIsRefusedAndAFreshOneRead) {
  test::TempDir dir;
  const mkimage::ImageRecipe recipe = mkimage::RealImage(CartMapping::LoROM, 1, true);
  const struct {
    const char* what;
    std::function<void()> change;  // after the probe
    std::string reason;
  } cases[] = {
      {"unchanged", [] {}, ""},
      {"another file of the same size under the name",
       [&] {
         ASSERT_TRUE(mkimage::WriteImage("OTHER.SMC", recipe));
         std::filesystem::rename("OTHER.SMC", "GAME.SMC");
       },
       "changed while it was read"},
      {"cut short", [] { ASSERT_EQ(::truncate("GAME.SMC", 40960), 0); },
       "changed while it was read"},
      {"grown", [] { ASSERT_EQ(::truncate("GAME.SMC", 131072 + 512 + 8192), 0); },
       "changed while it was read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mkimage::WriteImage("GAME.SMC", recipe));
    const ProbeResult probe = ProbeImage(FileEntry{"GAME.SMC", AttrArchive, 0, recipe.Size, 1});
    ASSERT_TRUE(probe.IsImage());
    c.change();
    const Result<ImageFacts> read = ReadImageFacts("GAME.SMC", probe.Info);
    EXPECT_EQ(read.Error, c.reason);
    if (c.reason.empty()) {
      EXPECT_TRUE(read->ChecksumValid);
    }
  }
}

}  // namespace
}  // namespace vornis
