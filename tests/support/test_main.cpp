// The tests' entry point: character widths need a UTF-8 locale, as the program sets at start.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
