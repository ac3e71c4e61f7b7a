#pragma once
// What the converter's tests share: a fresh directory per test as the current directory, a
// toolkit on a scripted console, and small file helpers.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::convert_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in the current directory, sorted.
inline std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Exit code a child body uses to say the test cannot run here.
constexpr int ChildCannotRun = 77;

class ConvertTest : public ::testing::Test {
 protected:
  // Writes an image and returns its bytes.
  static Bytes Image(const std::string& name, const mkimage::ImageRecipe& recipe) {
    EXPECT_TRUE(mkimage::WriteImage(name, recipe)) << name;
    return ReadBytes(name);
  }

  testing::TempDir dir_;  // the working directory while the test runs
  testing::ToolkitFixture toolkit_;
};

}  // namespace vornis::convert_test
