// One hashing stream: outside the hash engine itself (db/) and the stream (image_stream/), no
// library of the program makes an ImageHasher; every reader of an image's bytes feeds
// ImageStream, which holds the size checks and the header's and checksum's sums for all of them.
// The tests hash on their own to check the program against.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(OneHashingStream, OnlyTheStreamMakesAnImageHasher) {
  const fs::path top = VORNIS_SOURCE_DIR;
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path relative = fs::relative(it->path(), top);
    const std::string first = relative.begin()->string();
    if (it->is_directory()) {
      if (first.starts_with(".") || first.starts_with("build") || first.starts_with("obj-") ||
          first == "tests" || first == "bench" || first == "fuzz" || first == "debian" ||
          first == "db" || first == "image_stream")
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = relative.extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(it->path());
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("ImageHasher") != std::string::npos)
      found.push_back(relative.generic_string());
  }
  EXPECT_TRUE(found.empty()) << "hashes an image beside the stream: "
                             << ::testing::PrintToString(found);
}

}  // namespace
