// The manual page's JSON section against what `info --json` writes: every key the program
// writes is documented, in the order written, with the type its value has.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/program_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

struct DocumentedKey {
  std::string Name;
  std::string Type;  // as the page gives it: "string", "number or null", ...
};

// The keys of the JSON section: each ".TP" there is followed by `.BR key " (type)"`.
std::vector<DocumentedKey> DocumentedKeys() {
  std::ifstream page(VORNIS_MANUAL);
  std::vector<DocumentedKey> keys;
  bool inSection = false, afterTp = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH")) inSection = line == ".SH JSON";
    if (!inSection) continue;
    if (afterTp && line.starts_with(".BR ")) {
      const std::size_t open = line.find(" (");
      const std::size_t close = line.find(')', open);
      if (open != std::string::npos && close != std::string::npos)
        keys.push_back(
            {line.substr(4, line.find(' ', 4) - 4), line.substr(open + 2, close - open - 2)});
    }
    afterTp = line == ".TP";
  }
  return keys;
}

bool HasType(const nlohmann::json& value, const std::string& documented) {
  if (value.is_null()) return documented.ends_with(" or null");
  const std::string type = documented.substr(0, documented.find(' '));
  if (type == "string") return value.is_string();
  if (type == "number") return value.is_number_integer();
  if (type == "boolean") return value.is_boolean();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  return false;
}

TEST(CliJson, EveryKeyWrittenIsDocumentedInOrderWithItsType) {
  const std::vector<DocumentedKey> documented = DocumentedKeys();
  ASSERT_FALSE(documented.empty()) << "no JSON section in " << VORNIS_MANUAL;
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.SMC", mkimage::ImageOfMbit(8, true)));
  ASSERT_TRUE(dir.AddImage("PLAIN.MGD", mkimage::ImageOfMbit(4, false)));
  ASSERT_TRUE(dir.AddFile("NOTES.TXT", "text\n"));
  ASSERT_TRUE(dir.AddDir("FOLDER"));
  // A zip with a TorrentZip comment (the directory's CRC-32 after "TORRENTZIPPED-").
  test::ZipEntryPlan member;
  member.Name = "PLAIN.MGD";
  member.Data = test::ReadBytes(dir / "PLAIN.MGD");
  member.Method = 8;
  test::ZipPlan plan;
  plan.Entries = {member};
  test::ZipLayout layout;
  const test::Bytes plain = test::MakeZip(plan, &layout);
  char comment[32];
  std::snprintf(comment, sizeof comment, "TORRENTZIPPED-%08X",
                static_cast<unsigned>(crc32(0, plain.data() + layout.Directory,
                                            static_cast<uInt>(layout.End - layout.Directory))));
  plan.Comment = test::Bytes(comment, comment + 22);
  const test::Bytes zip = test::MakeZip(plan);
  ASSERT_TRUE(dir.AddFile("TZ.ZIP", std::string(zip.begin(), zip.end())));
  const test::ProgramOutput run = test::RunVornis(
      {"info", "--json", "GAME.SMC", "PLAIN.MGD", "NOTES.TXT", "MISSING", "FOLDER", "TZ.ZIP"},
      dir.Path());
  ASSERT_EQ(run.ExitCode, 1) << run.Err;

  std::map<std::string, bool> seen;
  for (const auto& record : nlohmann::ordered_json::parse(run.Out)) {
    SCOPED_TRACE(record.dump());
    std::size_t next = 0;  // the written keys are the documented ones in their order, some left out
    for (const auto& [key, value] : record.items()) {
      while (next < documented.size() && documented[next].Name != key) ++next;
      ASSERT_LT(next, documented.size()) << key << " is not documented, or out of order";
      EXPECT_TRUE(HasType(value, documented[next].Type))
          << key << " is " << value.dump() << ", documented as " << documented[next].Type;
      seen[key] = true;
    }
  }
  for (const DocumentedKey& key : documented)
    EXPECT_TRUE(seen[key.Name]) << key.Name << " is documented but never written";
}

}  // namespace
}  // namespace vornis
