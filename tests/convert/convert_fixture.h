#pragma once
// What the converter's tests share: a fresh directory per test as the current directory and a
// toolkit on a scripted console.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::convert_test {

using test::Bytes;
using test::ChildCannotRun;
using test::Entries;
using test::ReadBytes;

class ConvertTest : public ::testing::Test {
 protected:
  // Writes an image and returns its bytes.
  static Bytes Image(const std::string& name, const mkimage::ImageRecipe& recipe) {
    EXPECT_TRUE(mkimage::WriteImage(name, recipe)) << name;
    return ReadBytes(name);
  }

  test::TempDir dir_;  // the working directory while the test runs
  test::ToolkitFixture toolkit_;
};

}  // namespace vornis::convert_test
