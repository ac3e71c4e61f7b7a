// The readers against patches written by the tests' own writer and the public BPS vector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/bps_patch.h"
#include "patch/ips_patch.h"
#include "patch/patch_summary.h"
#include "patch/ups_patch.h"
#include "tests/support/patch_writer.h"

namespace vornis {
namespace {

using test::Bytes;
using test::BytesOf;

// Takes two digits at a time; an odd last digit is dropped, and a pair without any hex digit makes
// std::stoi throw.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// This patch does not come from BpsWriter, so a mistake the reader and the tests' writer had in
// common would still show here. Both texts are four bytes long, the newline counted.
TEST(BpsReader, PublicVectorTurnsFooIntoBar) {
  const Bytes patch = FromHex("425053318484808962617280a865327ee9b3a2042222711f");
  BpsFacts facts;
  ASSERT_FALSE(ReadBps(patch, facts));
  EXPECT_EQ(facts.SourceSize, 4);
  EXPECT_EQ(facts.TargetSize, 4);
  EXPECT_TRUE(facts.PatchCrcAgrees);
  EXPECT_EQ(facts.SourceCrc, test::Crc(BytesOf("foo\n")));
  EXPECT_EQ(facts.TargetCrc, test::Crc(BytesOf("bar\n")));
  Bytes target;
  ASSERT_FALSE(ApplyBps(patch, BytesOf("foo\n"), target));
  EXPECT_EQ(target, BytesOf("bar\n"));
}

TEST(BpsReader, AllFourActionsAndACopyThatReadsItsOwnOutput) {
  const Bytes source = BytesOf("0123456789ABCDEF");
  // "0123" read in place, "xyz" stored, "89AB" copied from the source, the source cursor
  // stepping back for "45", then "xyz" copied from the target and a run of "z" copying the
  // byte it has just written, the target cursor stepping on from 7 to the last "z" at 15.
  const Bytes target = BytesOf("0123xyz89AB45xyzzzzzz");
  // Copy offsets are relative to a cursor that each copy leaves behind its last byte. The source
  // cursor goes 0 + 8 = 8, reads four bytes to 12, then 12 - 8 = 4 for "45". The last copy starts
  // at 15 while the output is 16 bytes long, so only its first byte exists yet: it must go byte by
  // byte, as a block copy would read what is not written.
  const Bytes patch = test::BpsWriter(source, target.size(), "<meta/>")
                          .SourceRead(4)
                          .TargetRead(BytesOf("xyz"))
                          .SourceCopy(4, 8)
                          .SourceCopy(2, -8)
                          .TargetCopy(3, 4)
                          .TargetCopy(5, 8)
                          .End(target);
  Bytes out;
  BpsFacts facts;
  ASSERT_FALSE(ApplyBps(patch, source, out, &facts));
  // Compared as strings so that a failure prints readable text instead of byte values.
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string(target.begin(), target.end()));
  EXPECT_EQ(facts.Actions, 6);
  EXPECT_EQ(facts.MetadataSize, 7);
  PatchSummary summary;
  ASSERT_FALSE(SummarizePatch(patch, summary));
  EXPECT_EQ(summary.Kind, PatchKind::Bps);
  // For a BPS the summary's records are its actions, the same six that ApplyBps counted.
  EXPECT_EQ(summary.Records, 6);
  EXPECT_TRUE(summary.PatchCrcAgrees);
}

TEST(IpsReader, RecordsRunsGrowthAndTheirOrder) {
  const Bytes source(16, 0x11);
  // Overlapping records: the later one wins where they meet.
  const Bytes patch = test::IpsWriter()
                          .Data(2, {1, 2, 3, 4})
                          .Run(4, 3, 0xEE)
                          .Data(18, {9})  // past the end: the gap reads as zero
                          .End();
  Bytes target = source;
  ASSERT_FALSE(ApplyIps(patch, target));
  Bytes expected = source;
  // The first record fills 2 to 5 and the run 4 to 6, so the run replaces the 3 and the 4 at bytes
  // 4 and 5.
  expected[2] = 1, expected[3] = 2, expected[4] = expected[5] = expected[6] = 0xEE;
  expected.resize(19, 0);
  expected[18] = 9;
  EXPECT_EQ(target, expected);
  IpsFacts facts;
  ASSERT_FALSE(ReadIps(patch, facts));
  EXPECT_EQ(facts.Records, 3);
  EXPECT_EQ(facts.LowestAt, 2);
  // The end is exclusive: the last record writes one byte at 18.
  EXPECT_EQ(facts.HighestEnd, 19);
  EXPECT_FALSE(facts.CutTo);
}

TEST(IpsReader, ShiftedForACopierHeaderAndCut) {
  // Made for a file with 512 bytes in front: applied to the image alone, a record over the
  // header's end writes only its part that falls in the image.
  Bytes image(1024, 0);
  // With 512 taken off, the first record covers -2 to 0, so only its 8 lands in the image. The
  // second lands at 1000 and is then lost to the cut, which is shifted too: 1112 - 512 = 600.
  const Bytes patch =
      test::IpsWriter().Data(510, {7, 7, 8}).Data(512 + 1000, {5}).EndCut(512 + 600);
  ASSERT_FALSE(ApplyIps(patch, image, 512));
  ASSERT_EQ(image.size(), 600u);
  EXPECT_EQ(image[0], 8);
  EXPECT_EQ(image[1], 0);
}

TEST(IpsReader, Ips32TakesFourByteOffsets) {
  Bytes target(8, 0);
  // The offset is above 0xFFFFFF, out of reach of three bytes, and the eight-byte target has to
  // grow to one byte past it.
  const Bytes patch = test::IpsWriter(true).Data(0x01000002, {0xAB}).End();
  IpsFacts facts;
  ASSERT_FALSE(ReadIps(patch, facts));
  EXPECT_TRUE(facts.Wide);
  ASSERT_FALSE(ApplyIps(patch, target));
  ASSERT_EQ(target.size(), 0x01000003u);
  EXPECT_EQ(target.back(), 0xAB);
}

TEST(UpsReader, GrowsShrinksAndChecksItsOwnCrc) {
  const Bytes source = BytesOf("the quick brown fox");
  // One target longer than the 19-byte source (25), one shorter (15) and one of the same length.
  for (const std::string t :
       {"the quack brown fox jumps", "the quick brown", "THE quick brOWn fox"}) {
    const Bytes target = BytesOf(t);
    const Bytes patch = test::MakeUpsPatch(source, target);
    Bytes out;
    UpsFacts facts;
    ASSERT_FALSE(ApplyUps(patch, source, out, &facts)) << t;
    EXPECT_EQ(out, target) << t;
    EXPECT_TRUE(facts.PatchCrcAgrees);
    EXPECT_EQ(facts.SourceCrc, test::Crc(source));
    EXPECT_EQ(facts.TargetCrc, test::Crc(target));
    // And back: the same hunks on the target give the source.
    Bytes back;
    // UPS stores the XOR of the two images, so one set of hunks works both ways; the last argument
    // asks for the way back, from target to source.
    ASSERT_FALSE(ApplyUps(patch, target, back, nullptr, true)) << t;
    EXPECT_EQ(back, source) << t;
  }
}

// Hostile patches: each is refused with the patch's byte where it broke, and leaves the target
// as it was.
struct HostileCase {
  const char* Name;
  Bytes Patch;
  // Compared word for word, so a changed message in a reader has to be changed here as well.
  const char* Reason;
  // Counted from the patch's first byte. It marks the start of the record, number, action or hunk
  // that failed, not the place inside it where the bytes ran out.
  std::int64_t Offset;
};

std::vector<HostileCase> HostileCases() {
  // The same eight bytes as the source in ApplyAny; keep the two alike, or a case may be refused
  // for another reason than the one it is meant to show.
  const Bytes src = BytesOf("abcdefgh");
  Bytes bigNumber = BytesOf("BPS1");
  // A BPS number ends at the byte with its high bit set. 0x7F has it clear, so the number is still
  // open after eleven bytes.
  for (int i = 0; i < 11; ++i) bigNumber.push_back(0x7F);
  // Room for the three CRC-32s that close a BPS, so that the patch is not refused merely for being
  // too short.
  bigNumber.insert(bigNumber.end(), 12, 0);
  // The offsets follow from the layouts. An IPS record starts at 5, after "PATCH"; one with a
  // single data byte takes 3 + 2 + 1 bytes, so a missing end marker is noticed at 11 and bytes
  // after a marker at 14. In the BPS cases the magic and three one-byte numbers put the first
  // action at 7.
  return {
      {"ips without end marker", test::IpsWriter().Data(1, {5}).Body(),
       "the patch ends before its end marker", 11},
      {"ips record longer than the patch", test::IpsWriter().Raw({0, 0, 4, 0x10, 0, 1, 2}).End(),
       "a record reaches past the end of the patch", 5},
      {"ips cut inside a record", test::IpsWriter().Raw({0, 0, 4}).Body(),
       "the patch ends inside a record", 5},
      {"ips run cut short", test::IpsWriter().Raw({0, 0, 1, 0, 0, 0x01}).Body(),
       "the patch ends inside a run record", 5},
      {"ips writes past 64 MiB", test::IpsWriter(true).Run(0x03FFFFFF, 2, 1).End(),
       "a record writes past 64 MiB, larger than any cartridge image", 5},
      {"ips junk after the marker", test::IpsWriter().Data(0, {1}).Raw({}).EndWith({1, 2}),
       "bytes follow the end marker", 14},
      {"bps target over the cap",
       [&] {
         Bytes b = BytesOf("BPS1");
         test::PutVar(b, 8);
         // 65 MiB. The number starts at byte 5, behind the magic and the single byte that holds
         // the source size of 8.
         test::PutVar(b, std::uint64_t{65} << 20);
         test::PutVar(b, 0);
         b.insert(b.end(), 12, 0);
         return b;
       }(),
       "the target size is too large", 5},
      {"bps number of eleven bytes", bigNumber, "the source size is too large", 4},
      {"bps stored bytes past the end", test::BpsWriter(src, 8).Raw({0x9D}).End(src),
       "an action's bytes reach past the end of the patch", 7},
      {"bps source copy outside the source", test::BpsWriter(src, 8).SourceCopy(8, 1).End(src),
       "a copy reads outside the source", 7},
      {"bps target copy before anything is written",
       test::BpsWriter(src, 8).TargetCopy(8, 0).End(src),
       "a copy reads outside the target written so far", 7},
      {"bps actions past the target", test::BpsWriter(src, 4).SourceRead(8).End(src),
       "an action writes past the target's size", 7},
      {"bps actions leave the target short", test::BpsWriter(src, 8).SourceRead(4).End(src),
       "the actions end before the target is complete", 8},
      {"ups hunk past the patch",
       [&] {
         Bytes b = BytesOf("UPS1");
         test::PutVar(b, 8);
         test::PutVar(b, 8);
         // A skip of 2 stays inside the eight-byte image, so the fault is the missing zero byte
         // that would end the hunk before the closing CRC-32s.
         test::PutVar(b, 2);
         b.insert(b.end(), {1, 2});
         b.insert(b.end(), 12, 0);
         return b;
       }(),
       "a hunk reaches past the end of the patch", 6},
      {"ups skip past the image",
       [&] {
         Bytes b = BytesOf("UPS1");
         test::PutVar(b, 8);
         test::PutVar(b, 8);
         test::PutVar(b, 100);
         // The zero ends the hunk properly, leaving the skip of 100 in an image of 8 bytes as what
         // is wrong.
         b.push_back(0);
         b.insert(b.end(), 12, 0);
         return b;
       }(),
       "a hunk skips past the end of the image", 6},
  };
}

// BPS and UPS read the source and write to target, while IPS edits target itself, so the caller
// must pass a target that already holds the source's bytes. A patch of no known kind goes to the
// IPS reader as well.
std::optional<PatchFault> ApplyAny(const Bytes& patch, Bytes& target) {
  const Bytes source = BytesOf("abcdefgh");
  switch (PatchKindOf(patch)) {
    case PatchKind::Bps:
      return ApplyBps(patch, source, target);
    case PatchKind::Ups:
      return ApplyUps(patch, source, target);
    default:
      return ApplyIps(patch, target);
  }
}

TEST(HostilePatches, RefusedWithWhereTheyBroke) {
  for (const HostileCase& c : HostileCases()) {
    Bytes target = BytesOf("abcdefgh");
    const auto fault = ApplyAny(c.Patch, target);
    ASSERT_TRUE(fault) << c.Name;
    EXPECT_EQ(fault->Reason, c.Reason) << c.Name;
    EXPECT_EQ(fault->Offset, c.Offset) << c.Name;
    // Holds for all three kinds: a reader that broke off halfway must not leave part of its work
    // behind, even where IPS edits in place.
    EXPECT_EQ(target, BytesOf("abcdefgh")) << c.Name;
    PatchSummary summary;
    // SummarizePatch has to refuse the IPS cases too; for BPS and UPS either answer passes.
    EXPECT_TRUE(SummarizePatch(c.Patch, summary) || PatchKindOf(c.Patch) != PatchKind::Ips)
        << c.Name;
  }
}

TEST(HostilePatches, EveryCutOfAPatchIsRefusedOrFailsItsOwnCrc) {
  const Bytes source = BytesOf("0123456789ABCDEF");
  const Bytes target = BytesOf("0123xyz89AB45xyzzzzzz");
  const Bytes bps = test::BpsWriter(source, target.size())
                        .SourceRead(4)
                        .TargetRead(BytesOf("xyz"))
                        .SourceCopy(4, 8)
                        .SourceCopy(2, -8)
                        .TargetCopy(3, 4)
                        .TargetCopy(5, 8)
                        .End(target);
  // 27 bytes long: 5 for the header, 8 for each record, 3 for the end marker and 3 for the length
  // to cut to.
  const Bytes ips = test::IpsWriter().Data(2, {1, 2, 3}).Run(9, 40, 7).EndCut(30);
  const Bytes ups = test::MakeUpsPatch(source, target);
  for (const Bytes* patch : {&bps, &ips, &ups}) {
    // Runs from the empty patch to the one that lacks only its last byte; the whole patch is left
    // out.
    for (std::size_t n = 0; n < patch->size(); ++n) {
      const Bytes cut(patch->begin(), patch->begin() + static_cast<std::ptrdiff_t>(n));
      // A fresh copy for each cut, since the IPS branch edits it and a cut that succeeds changes
      // it.
      Bytes out = source;
      std::optional<PatchFault> fault;
      bool harmless = false;  // caught by its own CRC-32, or a whole patch after all
      switch (PatchKindOf(cut)) {
        case PatchKind::Bps: {
          BpsFacts facts;
          fault = ApplyBps(cut, source, out, &facts);
          // A cut BPS may still yield a target without a fault; then its own CRC-32 must be what
          // gives it away. The UPS branch works the same way.
          harmless = !facts.PatchCrcAgrees;
          break;
        }
        case PatchKind::Ups: {
          UpsFacts facts;
          fault = ApplyUps(cut, source, out, &facts);
          harmless = !facts.PatchCrcAgrees;
          break;
        }
        // Cuts too short to show their kind, such as the empty one, come here too and must be
        // refused by the IPS reader.
        default:
          fault = ApplyIps(cut, out);
          // A cut that ends on the end marker is a whole patch without its length to cut to.
          harmless = n == ips.size() - 3;
      }
      // The kind is taken from the whole patch, because the cut may be too short to tell it.
      EXPECT_TRUE(fault || harmless) << PatchKindName(PatchKindOf(*patch)) << " cut at " << n;
    }
  }
}

}  // namespace
}  // namespace vornis
