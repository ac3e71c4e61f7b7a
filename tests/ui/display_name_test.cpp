#include "ui/display_name.h"

#include <gtest/gtest.h>

#include "ui/screen.h"

namespace vornis {
namespace {

using namespace std::string_view_literals;

constexpr char32_t T = WideTail;

struct NameCase {
  std::string_view Bytes;
  std::u32string Shown;
};

TEST(DisplayName, HostileNamesShowAsHarmlessGlyphs) {
  const NameCase cases[] = {
      {"GAME.SMC", U"GAME.SMC"},
      {"caf\xc3\xa9", U"café"},  // valid UTF-8 as itself
      {"caf\xe9", U"cafΘ"},      // Latin-1: the byte as the PC showed it
      {"\x1b]0;x\x07", U"←]0;x•"},
      {"a\tb\r\n\x7f\x01"sv, U"a○b♪◙⌂☺"},
      {"\x1f\x00z"sv, U"▼ z"},
      {"\xc2\x9b"
       "2J\xc2\x85",
       U"\uFFFD2J\uFFFD"},  // C1 controls, UTF-8 encoded
      {"\x9b"
       "2J",
       U"¢2J"},  // a lone C1 byte is not UTF-8
      {"\xe2\x80\xae"
       "cod.exe\xe2\x81\xa6",
       U"\uFFFDcod.exe\uFFFD"},  // bidi overrides
      {"\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa9", U"\uFFFD\uFFFD\uFFFD"},
      {"\xc0\xaf\xe0\x80\xaf", U"└»α\u00C7»"},  // overlong '/'
      {"\xed\xa0\x80", U"φá\u00C7"},            // a surrogate
      {"\xf4\x90\x80\x80", U"⌠É\u00C7\u00C7"},  // beyond U+10FFFF
      {"\xe6\x97\xa5\xe6\x9c\xac.smc", {U'日', T, U'本', T, U'.', U's', U'm', U'c'}},
      {"e\xcc\x81\xe2\x80\x8b!", U"e!"},  // combining mark, zero-width space
      {"\xe6\x97", U"µù"},                // cut-off sequence
      {"\xf0\x9f\x98\x80", {U'\U0001F600', T}},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(DisplayName(c.Bytes), c.Shown) << ::testing::PrintToString(c.Bytes);
}

}  // namespace
}  // namespace vornis
