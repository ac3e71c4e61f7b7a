#include "convert/target_name.h"

#include <gtest/gtest.h>

namespace vornis {
namespace {

TEST(TargetName, BaseBeforeLastDotAndExtensionInTheNamesCase) {
  struct Case {
    const char* source;
    ImageFormat to;
    const char* target;
  };
  const Case cases[] = {
      {"GAME", FormatSuperMagicom, "GAME.SMC"},
      {"GAME", FormatBinaryImage, "GAME.ROM"},
      {"GAME.BIN", FormatSuperMagicom, "GAME.SMC"},
      {"MARIO.MGD", FormatSuperMagicom, "MARIO.SMC"},
      {"mario.sfc", FormatSuperMagicom, "mario.smc"},
      {"Zelda.SMC", FormatMultiGameDoctor, "Zelda.mgd"},  // one lower-case letter decides
      {"a.b.c.smc", FormatMultiGameDoctor, "a.b.c.mgd"},
      {"GAME.", FormatBinaryImage, "GAME.ROM"},
      {"X.ROM", FormatBinaryImage, "X.ROM"},  // the source's own name: refused by the converter
      {".hidden", FormatSuperMagicom, ".hidden.smc"},  // a leading dot starts no extension
      {".GAME.SMC", FormatMultiGameDoctor, ".GAME.MGD"},
      {"GAM\xE9.SMC", FormatBinaryImage, "GAM\xE9.ROM"},  // only ASCII letters have a case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TargetName(c.source, c.to), c.target) << c.source;
  }
}

}  // namespace
}  // namespace vornis
