// Archives as other programs write them, the way users make them: 7-Zip's solid blocks and
// filters, Info-ZIP, Python's zipfile, GNU tar. Every member is read, byte for byte, both in one
// walk over the archive and opened alone as the browser opens it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/member_reader.h"
#include "archive/member_walk.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::Bytes;

// Runs a writer in the test's directory (its working directory); false when it failed.
bool Shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Have(const std::string& program) {
  return Shell("command -v " + program);
}

// Images of several sizes, each a multiple of 64 KiB (as images are: the size at which the
// skip inside a solid block failed) or with a copier header, all different.
struct Images {
  std::vector<std::string> Names;
  std::vector<Bytes> Data;
};

Images WriteImages(const test::TempDir& dir, int count) {
  Images out;
  for (int i = 0; i < count; ++i) {
    mkimage::ImageRecipe r;
    r.Size = std::int64_t{0x10000} << (i % 4);
    r.CopierHeader = i % 3 == 2;
    r.Name = "GAME " + std::to_string(i);
    const std::string name = "game" + std::to_string(i) + (r.CopierHeader ? ".smc" : ".sfc");
    EXPECT_TRUE(dir.AddImage(name, r));
    out.Names.push_back(name);
    out.Data.push_back(test::ReadBytes(dir / name));
  }
  return out;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

Bytes ReadAll(ByteStream& s, std::string& error) {
  Bytes out;
  std::uint8_t piece[7000];
  for (long n; (n = s.Read(piece, sizeof piece)) != 0;) {
    if (n < 0) {
      error = s.Error();
      return out;
    }
    out.insert(out.end(), piece, piece + n);
  }
  return out;
}

// Every member, in the order written, through one walk and through the reader alone; and in a
// walk that reads only every other member, the ones after a member passed over.
void ExpectEveryMember(const std::string& archive, const Images& images) {
  {
    MemberWalk walk;
    ASSERT_TRUE(walk.Open(archive)) << walk.Error();
    std::size_t i = 0;
    for (const ArchiveMember* m; (m = walk.Next()) != nullptr; ++i) {
      ASSERT_LT(i, images.Names.size());
      EXPECT_EQ(m->Path, images.Names[i]);
      std::string error;
      EXPECT_EQ(ReadAll(walk.Stream(), error), images.Data[i]) << m->Path;
      EXPECT_EQ(error, "") << m->Path;
    }
    EXPECT_EQ(walk.Error(), "");
    EXPECT_EQ(i, images.Names.size());
  }
  {
    MemberWalk walk;
    ASSERT_TRUE(walk.Open(archive));
    std::size_t i = 0;
    for (const ArchiveMember* m; (m = walk.Next()) != nullptr; ++i) {
      if (i % 2 == 0) continue;
      std::string error;
      EXPECT_EQ(ReadAll(walk.Stream(), error), images.Data[i]) << m->Path << " after a pass-over";
      EXPECT_EQ(error, "");
    }
    EXPECT_EQ(walk.Error(), "");
  }
  const ArchiveListing listing = ListArchive(archive);
  ASSERT_EQ(listing.Error, "");
  ASSERT_EQ(listing.Members.size(), images.Names.size());
  // Opened alone, last first (each one past the members before it), then in order (each going
  // on from where the reader of the one before stopped), every other one half read.
  std::vector<std::size_t> order;
  for (std::size_t i = listing.Members.size(); i-- > 0;) order.push_back(i);
  for (std::size_t i = 0; i < listing.Members.size(); ++i) order.push_back(i);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    MemberReader reader;
    ASSERT_TRUE(reader.Open(archive, listing.Identity, listing.Members[i])) << reader.Error();
    if (k % 2 == 1) {
      std::uint8_t some[100];
      EXPECT_EQ(reader.Read(some, sizeof some), 100);
      continue;
    }
    std::string error;
    EXPECT_EQ(ReadAll(reader, error), images.Data[i]) << listing.Members[i].Path << " alone";
    EXPECT_EQ(error, "");
  }
}

TEST(ForeignArchives, SevenZipAsItsOwnProgramWritesThem) {
  if (!Have("7zz")) GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
  test::TempDir dir;
  const Images images = WriteImages(dir, 9);
  const std::string files = Joined(images.Names);
  const struct {
    const char* name;
    const char* switches;
  } cases[] = {
      {"solid.7z", ""},  // the default: one solid block, LZMA2
      {"separate.7z", "-ms=off"},
      {"lzma2.7z", "-m0=lzma2 -mx=9"},
      {"ppmd.7z", "-m0=ppmd"},
      {"bcj.7z", "-mf=BCJ"},
      {"bcj2.7z", "-m0=BCJ2 -m1=LZMA:d25 -m2=LZMA:d19 -m3=LZMA:d19 -mb0:1 -mb0s1:2 -mb0s2:3"},
      {"blocks.7z", "-ms=3f"},  // solid blocks of three files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Shell(std::string("7zz a -bd ") + c.switches + " " + c.name + files));
    ExpectEveryMember(dir / c.name, images);
  }
}

TEST(ForeignArchives, ZipsAsInfoZipAndPythonWriteThem) {
  test::TempDir dir;
  const Images images = WriteImages(dir, 6);
  const std::string files = Joined(images.Names);
  std::vector<std::string> made;
  if (Have("zip")) {
    ASSERT_TRUE(Shell("zip -q -9 infozip.zip" + files));
    ASSERT_TRUE(Shell("zip -q -0 infozip-stored.zip" + files));
    // Written to a pipe: sizes in data descriptors after each member.
    ASSERT_TRUE(Shell("cat " + images.Names[0] + " | zip -q infozip-stream.zip -"));
    made.insert(made.end(), {"infozip.zip", "infozip-stored.zip"});
  }
  if (Have("python3")) {
    const std::string list = [&] {
      std::string s;
      for (const std::string& n : images.Names) s += "'" + n + "',";
      return s;
    }();
    const struct {
      const char* name;
      const char* method;
      const char* zip64;
    } cases[] = {{"py-stored.zip", "ZIP_STORED", "False"},
                 {"py-deflate.zip", "ZIP_DEFLATED", "False"},
                 {"py-zip64.zip", "ZIP_DEFLATED", "True"}};
    for (const auto& c : cases) {
      // force_zip64 writes zip64 extra fields for members far below 4 GiB.
      const std::string script =
          std::string("import zipfile\nwith zipfile.ZipFile('") + c.name + "', 'w', zipfile." +
          c.method + ") as z:\n for n in [" + list +
          "]:\n  with open(n, 'rb') as f, z.open(n, 'w', force_zip64=" + c.zip64 +
          ") as m: m.write(f.read())\n";
      ASSERT_TRUE(dir.AddFile("make.py", script));
      ASSERT_TRUE(Shell("python3 make.py"));
      made.push_back(c.name);
    }
  }
  if (made.empty()) GTEST_SKIP() << "neither zip nor python3 is installed";
  for (const std::string& name : made) {
    SCOPED_TRACE(name);
    ExpectEveryMember(dir / name, images);
  }
  if (dir.Exists("infozip-stream.zip")) {
    // Info-ZIP names a member read from a pipe "-".
    Images one{{"-"}, {images.Data[0]}};
    ExpectEveryMember(dir / "infozip-stream.zip", one);
  }
}

TEST(ForeignArchives, TarsAsGnuTarWritesThemCompressedOrNot) {
  test::TempDir dir;
  const Images images = WriteImages(dir, 6);
  const std::string files = Joined(images.Names);
  const struct {
    const char* name;
    const char* flags;
    const char* needs;
  } cases[] = {{"a.tar", "-cf", "tar"},
               {"a.tar.gz", "-czf", "gzip"},
               {"a.tar.xz", "-cJf", "xz"},
               {"a.tar.bz2", "-cjf", "bzip2"},
               {"a.tar.zst", "--zstd -cf", "zstd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Have(c.needs)) continue;
    ASSERT_TRUE(Shell(std::string("tar --format=gnu ") + c.flags + " " + c.name + files));
    ExpectEveryMember(dir / c.name, images);
  }
}

}  // namespace
}  // namespace vornis
