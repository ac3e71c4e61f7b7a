#pragma once
// What the engine's tests share: a fresh directory per test as the current directory, requests
// for the file as it is now, and a progress that records what it is told. No screen: the
// engine has none.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/convert_image.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::convert_test {

using test::Bytes;
using test::ChildCannotRun;
using test::Contents;
using test::Entries;
using test::ReadBytes;

constexpr std::int64_t Mbit = 131072;

// What the probe would record for the file a name leads to now.
inline FileIdentity IdentityNow(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return IdentityOf(st);
}

inline ConvertRequest Request(const std::string& name, ImageFormat from, ImageFormat to) {
  return ConvertRequest{name, from, to, IdentityNow(name)};
}

class RecordedProgress final : public ConvertProgress {
 public:
  void Begin() override { ++begun; }
  void Mark(int cell) override { marks.push_back(cell); }
  bool BetweenChunks() override { return ++chunks != stopAt; }
  bool ShowsCells() const override { return showsCells; }
  bool showsCells = true;  // false: as where no bar is shown
  int begun = 0;
  int chunks = 0;
  int stopAt = 0;  // the chunk end at which the copy is told to stop; 0 never
  std::vector<int> marks;
};

inline ConvertResult Convert(const ConvertRequest& request) {
  RecordedProgress progress;
  return ConvertImage(request, progress);
}

class ConvertTest : public ::testing::Test {
 protected:
  // Writes an image and returns its bytes.
  static Bytes Image(const std::string& name, const mkimage::ImageRecipe& recipe) {
    EXPECT_TRUE(mkimage::WriteImage(name, recipe)) << name;
    return ReadBytes(name);
  }

  test::TempDir dir_;  // the working directory while the test runs
};

}  // namespace vornis::convert_test
