// Made patches applied to the source give the target exactly, whatever changed between them.

#include <gtest/gtest.h>

#include <random>

#include "patch/bps_patch.h"
#include "patch/ips_patch.h"
#include "patch/make_patch.h"
#include "tests/support/patch_writer.h"

namespace vornis {
namespace {

using test::Bytes;

// std::mt19937 gives the same sequence on every platform for a given seed, so a failing round trip
// can be run again on the same bytes.
Bytes Noise(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

// Targets a translation or a hack makes of an image: bytes changed here and there, a block
// moved, text inserted, a stretch filled, the image grown or cut.
std::vector<std::pair<const char*, Bytes>> Targets(const Bytes& source) {
  // The fixed offsets below need a source of at least 90000 bytes, the end of the filled stretch;
  // the one caller passes 262144.
  std::vector<std::pair<const char*, Bytes>> out;
  Bytes t = source;
  for (std::size_t i = 100; i < t.size(); i += 4099) t[i] ^= 0x5A;
  out.emplace_back("scattered bytes", t);
  t = source;
  std::copy(source.begin() + 1000, source.begin() + 9000, t.begin() + 50000);
  out.emplace_back("a block copied elsewhere", t);
  t = source;
  // Everything after byte 7777 moves up by 300, so comparing equal offsets finds almost nothing in
  // common; only a copy from a shifted place keeps the BPS small.
  t.insert(t.begin() + 7777, 300, 'T');
  out.emplace_back("bytes inserted", t);
  t = source;
  std::fill(t.begin() + 20000, t.begin() + 90000, 0xFF);
  out.emplace_back("a stretch filled", t);
  t = source;
  t.resize(source.size() * 2, 0);
  // The copy starts 10 bytes past the old end, after a short gap of zeros, so it does not line up
  // with the start of the growth.
  std::copy(source.begin(), source.begin() + 4096,
            t.begin() + static_cast<std::ptrdiff_t>(source.size()) + 10);
  out.emplace_back("grown", t);
  t = Bytes(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(source.size() / 3));
  out.emplace_back("cut", t);
  out.emplace_back("unchanged", source);
  out.emplace_back("empty", Bytes{});
  return out;
}

TEST(MakePatch, BpsAndIpsRoundTrip) {
  const Bytes source = Noise(256 * 1024, 7);
  for (const auto& [name, target] : Targets(source)) {
    const Bytes bps = MakeBps(source, target);
    Bytes out;
    BpsFacts facts;
    ASSERT_FALSE(ApplyBps(bps, source, out, &facts)) << name;
    EXPECT_EQ(out, target) << name;
    EXPECT_TRUE(facts.PatchCrcAgrees) << name;
    EXPECT_EQ(facts.SourceCrc, test::Crc(source)) << name;
    EXPECT_EQ(facts.TargetCrc, test::Crc(target)) << name;
    // What the source holds is copied, not stored again.
    EXPECT_LT(bps.size(), 20000u) << name;

    Bytes ips;
    ASSERT_FALSE(MakeIps(source, target, ips)) << name;
    // ApplyIps edits the image in place, unlike ApplyBps, so it has to start from the source.
    out = source;
    ASSERT_FALSE(ApplyIps(ips, out)) << name;
    EXPECT_EQ(out, target) << name;
  }
}

TEST(MakePatch, IpsStepsAroundTheOffsetThatSpellsEof) {
  // The three bytes 45 4F 46 are the letters "EOF", so a record at this offset would read as the
  // end marker.
  const std::size_t eof = 0x454F46;
  Bytes source(eof + 64, 0);
  Bytes target = source;
  target[eof] = 1;
  target[eof + 1] = 2;
  Bytes ips;
  ASSERT_FALSE(MakeIps(source, target, ips));
  IpsFacts facts;
  std::vector<std::int64_t> offsets;
  ASSERT_FALSE(ReadIps(ips, facts, [&](const IpsRecord& r) { offsets.push_back(r.Offset); }));
  // The one record starts a byte early, at 0x454F45, and carries an unchanged byte ahead of the
  // two changed ones.
  ASSERT_EQ(offsets, std::vector<std::int64_t>{static_cast<std::int64_t>(eof) - 1});
  ASSERT_FALSE(ApplyIps(ips, source));
  EXPECT_EQ(source, target);
}

TEST(MakePatch, IpsRefusesWhatItsOffsetsCannotReach) {
  const Bytes source(16, 0);
  // The last byte lies at 0x1000000, one past 0xFFFFFF, the highest offset three bytes can hold.
  const Bytes target((std::size_t{16} << 20) + 1, 0);
  Bytes ips;
  const auto fault = MakeIps(source, target, ips);
  ASSERT_TRUE(fault);
  EXPECT_NE(fault->Reason.find("16 MiB"), std::string::npos);
}

}  // namespace
}  // namespace vornis
