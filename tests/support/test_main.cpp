// The tests' entry point: character widths need a UTF-8 locale, as the program sets at start.
// The program keeps the view chosen in $XDG_STATE_HOME and the databases' numbers in
// $XDG_CACHE_HOME: every program a test starts keeps them in a folder of this run's own, never
// in the home of whoever runs the tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
  char state[] = "/tmp/vornis-test-state-XXXXXX";
  const bool own = ::mkdtemp(state) != nullptr;
  ::setenv("XDG_STATE_HOME", own ? state : "/nonexistent/vornis-test-state", 1);
  const std::string cache = own ? std::string(state) + "/cache" : "/nonexistent/vornis-test-cache";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  if (own) std::filesystem::remove_all(state, ec);
  return result;
}
