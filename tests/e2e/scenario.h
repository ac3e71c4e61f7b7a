#pragma once
// The fixture most scenarios share: a headered and a headerless image, a text file and a
// subdirectory, and the program started on them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/vornis_screen.h"

namespace vornis::e2e {

class Scenario : public testing::Test {
 protected:
  // What the list shows for the files SetUp makes, in name order.
  const std::vector<std::string> Labels = {"../", "CONTRA3.MGD", "MORE/", "README.TXT",
                                           "STARFOX.SMC"};

  void SetUp() override;
  // Starts the program and waits for its main screen, placed at origin.
  void Start(const SessionOptions& o, Origin origin = {});
  void Start() { Start(VornisIn(dir)); }

  TempDir dir;
  std::unique_ptr<PtySession> s;
};

// STARFOX.SMC: a headered 2-Mbit image with RAM.
mkimage::ImageRecipe StarFox();

}  // namespace vornis::e2e
