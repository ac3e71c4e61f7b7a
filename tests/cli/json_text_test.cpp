// The JSON the command line writes straight into text against nlohmann::json's own dump of
// the same values (indent two) made safe by JsonWithoutControls: byte for byte, for every kind
// of value, every byte a string can hold, and nesting at any depth.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "cli/printable.h"
#include "common/utf8.h"

namespace vornis {
namespace {

using Json = nlohmann::ordered_json;

// What nlohmann::json is given for bytes: valid UTF-8, each other byte as U+FFFD (it refuses
// invalid text), which JsonText does by itself.
std::string ValidText(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const Utf8Decoded d = DecodeUtf8(bytes);
    if (d.Length == 0) {
      AppendUtf8(out, 0xFFFD);
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, d.Length);
      bytes.remove_prefix(d.Length);
    }
  }
  return out;
}

// The reference: the document dumped whole, then every line but the first moved in by level.
std::string Reference(const Json& value, int level) {
  std::string text = JsonWithoutControls(value.dump(2));
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '\n') out.append(2 * static_cast<std::size_t>(level), ' ');
  }
  return out;
}

// Writes value with JsonText the way the program does (kind by kind).
void Write(JsonText& j, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      j.BeginObject();
      for (const auto& [key, member] : value.items()) {
        j.Key(key);
        Write(j, member);
      }
      j.EndObject();
      break;
    case Json::value_t::array:
      j.BeginArray();
      for (const Json& item : value) Write(j, item);
      j.EndArray();
      break;
    case Json::value_t::string:
      j.String(value.get<std::string>());
      break;
    case Json::value_t::boolean:
      j.Bool(value.get<bool>());
      break;
    case Json::value_t::number_integer:
      j.Number(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      j.Unsigned(value.get<std::uint64_t>());
      break;
    default:
      j.Null();
  }
}

std::string Written(const Json& value, int level) {
  std::string out;
  JsonText j(out, level);
  Write(j, value);
  return out;
}

TEST(JsonText, EveryKindOfValueAndNestingAsNlohmannDumpsIt) {
  Json record;
  record["file"] = "GAME.SMC";
  record["size"] = std::int64_t{1049088};
  record["none"] = nullptr;
  record["yes"] = true;
  record["no"] = false;
  record["negative"] = std::int64_t{-5};
  record["smallest"] = std::numeric_limits<std::int64_t>::min();
  record["largest"] = std::numeric_limits<std::uint64_t>::max();
  record["zero"] = 0u;
  record["empty_array"] = Json::array();
  record["empty_object"] = Json::object();
  record["empty_string"] = "";
  record["chips"] = Json::array({"SuperFX", "DSP"});
  record["match"] =
      Json{{"name", "Game (USA)"},
           {"matches", 2u},
           {"inner", Json{{"a", Json::array({1, Json::array(), Json{{"b", nullptr}}})}}}};
  for (const int level : {0, 1, 3}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(Written(record, level), Reference(record, level));
    EXPECT_EQ(Written(Json::array({record, record}), level),
              Reference(Json::array({record, record}), level));
  }
  for (const Json& alone :
       {Json(nullptr), Json(true), Json(std::int64_t{7}), Json("x"), Json::array(), Json::object()})
    EXPECT_EQ(Written(alone, 1), Reference(alone, 1));
}

TEST(JsonText, StringsHoldAnyBytesEscapedAsTheProgramAlwaysHas) {
  std::vector<std::string> strings;
  // Every byte alone and between plain text.
  for (int b = 0; b < 256; ++b) {
    strings.emplace_back(1, static_cast<char>(b));
    strings.push_back("ab" + std::string(1, static_cast<char>(b)) + "cd");
  }
  // Code points that act on a terminal or a line's order, and others that do not.
  for (const char32_t ch :
       {U'\u0080', U'\u0085', U'\u009F', U'\u00A0', U'\u061C', U'\u200E', U'\u200F', U'\u2028',
        U'\u2029', U'\u202A', U'\u202E', U'\u2066', U'\u2069', U'\u206A', U'\uFEFF', U'\uFFFD',
        U'\uFF71', U'\U0001F600', U'\U0010FFFF'}) {
    std::string s = "x";
    AppendUtf8(s, ch);
    strings.push_back(s + "y");
  }
  // Bytes that are no UTF-8: cut sequences, overlong forms, surrogates, beyond U+10FFFF.
  for (const char* bad : {"\xC3", "\xE2\x80", "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xFF\xFE", "a\x80z", "\xE2\x80\xAEok"})
    strings.emplace_back(bad);
  std::mt19937 random(51);
  for (int i = 0; i < 2000; ++i) {
    std::string s(random() % 40, '\0');
    for (char& c : s) c = static_cast<char>(random() % 4 == 0 ? random() % 0x20 : random());
    strings.push_back(s);
  }
  for (const std::string& s : strings) {
    SCOPED_TRACE(testing::PrintToString(s));
    const Json value = Json{{"file", ValidText(s)}, {"list", Json::array({ValidText(s)})}};
    std::string out;
    {
      JsonText j(out, 1);
      j.BeginObject();
      j.Field("file", s);
      j.Key("list");
      j.BeginArray();
      j.String(s);
      j.EndArray();
      j.EndObject();
    }
    ASSERT_EQ(out, Reference(value, 1));
    std::string text;
    AppendJsonStringText(text, s);
    EXPECT_EQ("\"" + text + "\"", JsonWithoutControls(Json(ValidText(s)).dump()));
  }
}

// The code points escaped, written out: C0 controls and DEL, the C1 controls to U+009F, the
// marks and separators that act on a line; what lies just beyond them stays as it is.
TEST(JsonText, WhatIsEscapedAndWhatIsNot) {
  const struct {
    const char* text;
    const char* json;
  } cases[] = {
      {"\x1B[2J", "\\u001b[2J"},
      {"\x7F", "\\u007f"},
      {"\u0080", "\\u0080"},
      {"\u009F", "\\u009f"},
      {"\u00A0", "\u00A0"},
      {"\u061C", "\\u061c"},
      {"\u200E\u200F", "\\u200e\\u200f"},
      {"\u2028\u2029", "\\u2028\\u2029"},
      {"\u202A\u202E", "\\u202a\\u202e"},
      {"\u2066\u2069", "\\u2066\\u2069"},
      {"\u2065\u2070", "\u2065\u2070"},
      {"\u2029\u202F", "\\u2029\u202F"},
  };
  for (const auto& c : cases) {
    std::string text;
    AppendJsonStringText(text, c.text);
    EXPECT_EQ(text, c.json) << testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace vornis
