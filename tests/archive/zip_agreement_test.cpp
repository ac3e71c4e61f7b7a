// The zip reader against libarchive: for every zip it settles, the listing is libarchive's,
// field by field (paths byte for byte, sizes, times in several zones, entry numbers, the
// encrypted mark, the order); every zip it leaves to libarchive is listed by libarchive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "tests/archive/zip_test_support.h"
#include "tests/support/archive_maker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace vornis {
namespace {

using test::ArchiveItem;
using test::ArchiveKind;
using test::Bytes;
using test::DosTime;
using test::ExtendedTime;
using test::ExtraField;
using test::WriteBytes;
using test::ZipEntryPlan;
using test::ZipPlan;

// The string's own length decides how many bytes are copied, and no terminator is added.
Bytes B(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Low byte first, the order zip uses for its numbers: 1234567890 is 0x499602D2 and gives D2 02 96
// 49.
Bytes Le32(std::uint32_t v) {
  return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A plan with just a name and data, everything else left at the plan's defaults, so a case shows
// by its assignments what is unusual about it. The default data is five bytes long, which is why
// the hand-built zip64 fields further down carry 5 as the packed size.
ZipEntryPlan File(const std::string& name, const std::string& data = "hello") {
  ZipEntryPlan e;
  e.Name = name;
  e.Data = B(data);
  return e;
}

// The entries are taken by value, so a case may go on changing its own copies without touching the
// plan.
ZipPlan Of(std::vector<ZipEntryPlan> entries) {
  ZipPlan s;
  s.Entries = std::move(entries);
  return s;
}

// The zones the times are compared in: none, one with summer time, one whose clocks move by
// half an hour, one that never changes, and one west of Greenwich.
const char* const Zones[] = {"UTC", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Kolkata",
                             "America/New_York"};

// Switches the time zone of the whole process for one scope and puts the old one back at its end.
// MS-DOS times in a zip carry no zone, so a listing depends on TZ at the moment it is made. The
// environment is shared by all threads, so nothing else may convert local times while one of these
// lives.
class Zone {
 public:
  explicit Zone(const char* tz) {
    // The pointer leads into the environment, which setenv may change, so the value is copied
    // before TZ is overwritten.
    const char* before = std::getenv("TZ");
    had_ = before != nullptr;
    if (had_) before_ = before;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // A variable that was absent is removed again, since an empty TZ is not the same as none. The
  // closing tzset makes the C library drop the case's zone as well.
  ~Zone() {
    if (had_) {
      ::setenv("TZ", before_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Tells an unset TZ from one that was set to an empty string; before_ is empty in both.
  bool had_ = false;
  std::string before_;
};

// One zip and what is expected of it. Make runs once per case, when the test reaches it, and its
// false return ends the test there.
struct Case {
  const char* Name;
  std::function<bool(const std::string& path)> Make;
  bool Settled = true;  // the zip reader lists it; else it leaves it to libarchive
};

// The plan is captured by copy: it must outlive the block in Cases() that built it, and a case may
// alter its plan afterwards for the next one. The bytes are built when the function is called, not
// when the case is added.
std::function<bool(const std::string&)> Written(ZipPlan plan) {
  return [plan](const std::string& path) { return WriteBytes(path, test::MakeZip(plan)); };
}

// Captures by copy for the same reason as Written: the items are gone by the time the case runs.
std::function<bool(const std::string&)> ByLibArchive(ArchiveKind kind,
                                                     std::vector<ArchiveItem> items,
                                                     std::string passphrase = {}) {
  return [=](const std::string& path) { return test::MakeArchive(path, kind, items, passphrase); };
}

// Paths that a tidying reader would alter: parent steps, a leading slash, an escape byte, a
// backslash, and é both as UTF-8 and as a lone Latin-1 byte. Some times sit on edges too: zero,
// the last second of 1999 in UTC, the largest signed 32-bit value, and 1711846800, the moment
// Berlin went over to summer time in 2024.
std::vector<ArchiveItem> OddItems() {
  return {
      {.Path = "b/", .Data = {}, .Directory = true},
      {.Path = "b/GAME.SMC", .Data = Bytes(3000, 7), .Time = 1600000000},
      {.Path = "../../x.sfc", .Data = Bytes{1, 2, 3}},
      {.Path = "/abs.sfc", .Data = Bytes{1, 2, 3}, .Time = 0},
      {.Path = "a\x1b[2J.txt", .Data = Bytes{}},
      {.Path = "a\\b.smc", .Data = Bytes{4}},
      {.Path = "caf\xc3\xa9.smc", .Data = Bytes{5}, .Time = 946684799},
      {.Path = "lat\xe9.smc", .Data = Bytes{6}, .Time = 2147483647},
      {.Path = "c/d/", .Data = {}, .Directory = true},
      {.Path = "c/d/e.sfc", .Data = Bytes(70000, 9), .Time = 1711846800},
  };
}

// Builds the list in the order the test runs it. Each block keeps its plans to itself, so names
// can be used again.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // Cases count as settled unless false is passed, so one meant for libarchive has to say so.
  const auto add = [&](const char* name, std::function<bool(const std::string&)> make,
                       bool settled = true) {
    cases.push_back({name, std::move(make), settled});
  };

  // What libarchive's writer makes: the program's own tests' zips.
  add("libarchive deflate", ByLibArchive(ArchiveKind::Zip, OddItems()));
  add("libarchive stored", ByLibArchive(ArchiveKind::ZipStored, OddItems()));
  add("libarchive encrypted", ByLibArchive(ArchiveKind::Zip, OddItems(), "secret"));
  {
    // The plain end record counts in 16 bits, up to 65535, so 66000 members cannot be told without
    // the zip64 record.
    std::vector<ArchiveItem> many;
    for (int i = 0; i < 66000; ++i)
      many.push_back({.Path = "F" + std::to_string(i), .Data = Bytes{1}, .Time = 1700000000 + i});
    add("libarchive, zip64 end record for 66000 members",
        ByLibArchive(ArchiveKind::ZipStored, many));
  }

  // Stored and deflated, with and without data descriptors and zip64 fields.
  {
    ZipEntryPlan deflated = File("deflated.smc", std::string(5000, 'x'));
    deflated.Method = 8;
    ZipEntryPlan described = File("described.smc", std::string(3000, 'y'));
    described.Method = 8;
    // Bit 3 announces sizes after the data; DataDescriptor has them written there. They are
    // separate settings in the plan, so both are set.
    described.Flags = 8;
    described.DataDescriptor = true;
    // Stored data has no end mark of its own, unlike a deflate stream, so here the end of the data
    // cannot be found by decoding it.
    ZipEntryPlan storedDescribed = File("stored-described.smc");
    storedDescribed.Flags = 8;
    storedDescribed.DataDescriptor = true;
    // Twelve bytes need no zip64 field. This checks that the field is honoured where it is
    // present, not just where it is needed.
    ZipEntryPlan wide = File("zip64.smc", "zip64 member");
    wide.Zip64 = true;
    ZipEntryPlan wideDescribed = File("zip64-described.smc", std::string(100, 'z'));
    wideDescribed.Method = 8;
    wideDescribed.Zip64 = true;
    wideDescribed.Flags = 8;
    wideDescribed.DataDescriptor = true;
    ZipPlan s = Of({File("stored.smc"), deflated, described, storedDescribed, wide, wideDescribed});
    add("methods and descriptors", Written(s));
    // The case above holds its own copy of the plan, so this changes the next one alone.
    s.Zip64End = true;
    add("the same with a zip64 end record", Written(s));
  }

  // The directory in another order than the headers: libarchive goes by the headers.
  {
    ZipPlan s = Of({File("first"), File("second"), File("third"), File("fourth")});
    // Any order but the headers' own would do; a reader that listed members as the directory gives
    // them would not return first, second, third, fourth.
    s.CentralOrder = {3, 1, 0, 2};
    add("directory out of order", Written(s));
  }

  // Kinds: MS-DOS attributes, Unix types, a trailing slash, unknown systems.
  {
    ZipEntryPlan dosDir = File("dosdir", "");
    // The high byte of the field names the system that made the entry. Here it is 0, MS-DOS, so
    // the attributes are MS-DOS ones and 0x10 is the directory bit.
    dosDir.MadeBy = 0x0014;
    dosDir.Attributes = 0x10;
    ZipEntryPlan dosReadOnlyDir = File("readonly-dir", "");
    dosReadOnlyDir.MadeBy = 0x0014;
    // The directory bit together with the read-only bit, 0x01. The same attributes come again
    // below under a name with a slash, so that the name's part in the decision shows.
    dosReadOnlyDir.Attributes = 0x11;
    ZipEntryPlan dosReadOnlyDirSlash = File("readonly-dir/", "");
    dosReadOnlyDirSlash.MadeBy = 0x0014;
    dosReadOnlyDirSlash.Attributes = 0x11;
    ZipEntryPlan dosFile = File("dos.smc");
    dosFile.MadeBy = 0x0014;
    dosFile.Attributes = 0x20;
    ZipEntryPlan unixDir = File("unixdir", "");
    // Unix modes sit in the upper 16 bits. The constants are unsigned because a mode such as
    // 0140644 shifted by 16 reaches the top bit, which a signed int cannot hold.
    unixDir.Attributes = 0040755u << 16;
    ZipEntryPlan fifo = File("fifo");
    fifo.Attributes = 0010644u << 16;
    ZipEntryPlan chr = File("chr", "");
    chr.Attributes = 0020644u << 16;
    ZipEntryPlan socket = File("socket", "");
    socket.Attributes = 0140644u << 16;
    // No mode at all, then permissions without a type: in neither case do the attributes say what
    // kind of entry it is.
    ZipEntryPlan modeless = File("modeless");
    modeless.Attributes = 0;
    ZipEntryPlan permsOnly = File("perms-only");
    permsOnly.Attributes = 0644u << 16;
    // The type bits are 013, which is none of the usual Unix file types.
    ZipEntryPlan odd = File("odd-type");
    odd.Attributes = 0130644u << 16;
    ZipEntryPlan otherSystem = File("other-system");
    // The high byte is 10, neither MS-DOS nor Unix, while the attributes would mean a directory if
    // read as a Unix mode.
    otherSystem.MadeBy = 0x0A14;
    otherSystem.Attributes = 0040755u << 16;
    // Nothing but the name hints at a directory here, once with no data and once with data that
    // speaks against it.
    ZipEntryPlan slashed = File("slashed/", "");
    ZipEntryPlan slashedData = File("slashed-data/", "data");
    add("kinds",
        Written(Of({dosDir, dosReadOnlyDir, dosReadOnlyDirSlash, dosFile, unixDir, fifo, chr,
                    socket, modeless, permsOnly, odd, otherSystem, slashed, slashedData})));
  }

  // Names: as stored, "\" from MS-DOS, UTF-8 marked or not, a zero byte, none at all.
  {
    std::vector<ZipEntryPlan> names;
    // Every name goes in twice, differing just in the system, so a backslash changed for one and
    // kept for the other shows up side by side.
    for (const char* n : {"a\\b.smc", "a\\b/c.smc", "lat\xe9\\x.smc", "trail\\", "\\lead"}) {
      ZipEntryPlan fromDos = File(n);
      fromDos.Needed = 20;  // system 0 in the local header
      names.push_back(fromDos);
      ZipEntryPlan fromUnix = File(n);
      // The high byte is 3, Unix; the 20 above has a high byte of 0.
      fromUnix.Needed = 0x031E;
      names.push_back(fromUnix);
    }
    for (const char* n :
         {"plain.smc", "caf\xc3\xa9.smc", "bad\xe9.smc", "\xc3\xa9/", "dir\xc3\xa9/x"}) {
      ZipEntryPlan marked = File(n);
      // Bit 11 claims that the name is UTF-8. For "bad\xe9.smc" the claim is false, which is the
      // case that yields an empty path.
      marked.Flags = 0x0800;
      names.push_back(marked);
    }
    names.push_back(File("\xff\xfe.smc"));
    // The length is given because a string made from the literal alone would end at the zero byte,
    // after "nul".
    names.push_back(File(std::string("nul\0tail.smc", 12)));
    names.push_back(File(std::string("\0", 1)));
    names.push_back(File(""));
    names.push_back(File("a\x1b]0;x\x07\x7f.smc"));
    // 304 bytes, longer than the 255 that many file systems allow in one name.
    names.push_back(File(std::string(300, 'L') + ".smc"));
    // The two headers name the member differently, so the listing shows which of them is believed.
    ZipEntryPlan localName = File("central.smc");
    localName.LocalName = "local.smc";
    names.push_back(localName);
    ZipEntryPlan localMarked = File("caf\xc3\xa9-local.smc");
    // The mark is set in the local header alone; the directory's flags stay at the plan's default.
    localMarked.LocalFlags = 0x0800;
    names.push_back(localMarked);
    add("names", Written(Of(names)));
  }

  // Times: DOS fields out of range, the edges of summer time in each zone, extra fields.
  {
    std::vector<ZipEntryPlan> times;
    // The year has seven bits from 1980, hence 2107 as the last. Month 15, day 31, hour 31, minute
    // 63 and second 62 are the most their fields can hold, and zero month and day the least; both
    // readers must carry such values over into the same real date.
    const std::uint32_t dos[] = {
        0,
        DosTime(1980, 1, 1, 0, 0, 0),
        DosTime(2107, 12, 31, 23, 59, 58),
        DosTime(2023, 0, 0, 0, 0, 0),
        DosTime(2023, 15, 31, 31, 63, 62),
        DosTime(2023, 2, 31, 12, 0, 0),
        DosTime(2023, 3, 26, 2, 30, 0),  // Berlin: the hour that does not happen
        DosTime(2023, 3, 26, 1, 59, 58),
        DosTime(2023, 3, 26, 3, 0, 0),
        DosTime(2023, 10, 29, 2, 30, 0),  // Berlin: the hour that happens twice
        DosTime(2023, 10, 29, 3, 0, 0),
        DosTime(2023, 4, 2, 1, 45, 0),   // Lord Howe: half an hour twice
        DosTime(2023, 10, 1, 2, 15, 0),  // Lord Howe: half an hour skipped
        DosTime(2023, 3, 12, 2, 30, 0),  // New York
        DosTime(2023, 11, 5, 1, 30, 0),
        DosTime(2023, 6, 15, 12, 34, 56),
    };
    int k = 0;
    for (const std::uint32_t t : dos) {
      ZipEntryPlan e = File("t" + std::to_string(k++));
      e.Time = t;
      times.push_back(e);
    }
    // Many members in one hour, and the next, as a large archive has them.
    for (int m = 0; m < 64; ++m) {
      ZipEntryPlan e = File("m" + std::to_string(m));
      e.Time = DosTime(2023, 10, 29, 1, m, (m * 7) % 62);
      times.push_back(e);
      // The list holds a copy of the entry, so the same object can serve for the second hour.
      e.Name += "b";
      e.Time = DosTime(2023, 10, 29, 2, m, (m * 3) % 62);
      times.push_back(e);
    }
    ZipEntryPlan localTime = File("local-time");
    // The local header's time alone is changed, so the result tells which header the time is taken
    // from.
    localTime.LocalTime = DosTime(2002, 2, 2, 2, 2, 2);
    times.push_back(localTime);
    ZipEntryPlan ut = File("ut-local");
    // This field holds a time in Unix seconds, which needs no zone. It is put in the local header
    // here and in the directory alone in the next entry.
    ut.LocalExtra = ExtendedTime(1100000000);
    times.push_back(ut);
    ZipEntryPlan utCentral = File("ut-central-only");
    utCentral.CentralExtra = ExtendedTime(1000000000);
    times.push_back(utCentral);
    ZipEntryPlan utHigh = File("ut-high");
    // As a signed 32-bit number this is -268435456, a time before 1970; as an unsigned one it lies
    // far in the future. Both readers must choose alike.
    utHigh.LocalExtra = ExtendedTime(0xF0000000);
    times.push_back(utHigh);
    ZipEntryPlan utNoTime = File("ut-no-time");
    // The first byte says which times follow. In 2 the bit for the modification time is clear, so
    // the four bytes after it must not be taken for one.
    utNoTime.LocalExtra = ExtraField(0x5455, Bytes{2, 1, 2, 3, 4});
    times.push_back(utNoTime);
    ZipEntryPlan utShort = File("ut-short");
    // The first byte promises a modification time, but two bytes follow where four are needed.
    utShort.LocalExtra = ExtraField(0x5455, Bytes{1, 1, 2});
    times.push_back(utShort);
    ZipEntryPlan ux = File("ux");
    // The access time comes first in this field and the modification time second. With 1 in the
    // first place, a reader taking the wrong one would show a time one second into 1970.
    Bytes uxData = Le32(1);
    const Bytes uxTime = Le32(1234567890);
    uxData.insert(uxData.end(), uxTime.begin(), uxTime.end());
    ux.LocalExtra = ExtraField(0x5855, uxData);
    times.push_back(ux);
    ZipEntryPlan utThenUx = File("ut-then-ux");
    // Two fields with different times in one header, so the order in which they are read, and
    // which one wins, has to match.
    utThenUx.LocalExtra = ExtendedTime(1200000000);
    const Bytes uxField = ExtraField(0x5855, uxData);
    utThenUx.LocalExtra.insert(utThenUx.LocalExtra.end(), uxField.begin(), uxField.end());
    times.push_back(utThenUx);
    ZipEntryPlan ntfs = File("ntfs");
    // Four reserved bytes, then a block with tag 1 and length 24, then its 24 bytes. The fill ends
    // at 23 * 11 = 253, so no value wraps.
    Bytes ntfsData = Le32(0);
    for (const std::uint8_t b : Bytes{1, 0, 24, 0}) ntfsData.push_back(b);
    for (int i = 0; i < 24; ++i) ntfsData.push_back(static_cast<std::uint8_t>(i * 11));
    ntfs.LocalExtra = ntfs.CentralExtra = ExtraField(0x000a, ntfsData);
    times.push_back(ntfs);
    ZipEntryPlan pkware = File("pkware-unix");
    // Every byte is the same, so a time read from any place in the field would be 0x41414141.
    pkware.LocalExtra = ExtraField(0x000d, Bytes(12, 0x41));
    times.push_back(pkware);
    add("times", Written(Of(times)));
  }

  // Sizes, CRCs and flags where the two headers disagree.
  {
    // The local header claims nothing is there while the directory keeps the true sizes, and no
    // flag announces a descriptor to explain it.
    ZipEntryPlan localZero = File("local-zero");
    localZero.LocalSize = 0;
    localZero.LocalPacked = 0;
    ZipEntryPlan localOther = File("local-other");
    localOther.LocalSize = 7;
    ZipEntryPlan centralOther = File("central-other");
    centralOther.CentralSize = 9;
    // 0xFFFFFFFF sends the reader to a zip64 field for the real size, and this entry has none.
    ZipEntryPlan marker = File("marker-without-zip64");
    marker.LocalSize = 0xFFFFFFFF;
    marker.LocalPacked = 0xFFFFFFFF;
    ZipEntryPlan localZip64 = File("local-zip64");
    localZip64.LocalSize = 0xFFFFFFFF;
    localZip64.LocalPacked = 0xFFFFFFFF;
    // Two 64-bit values, low half first: a size of 9 and a packed size of 5. The 9 differs from
    // the five bytes really stored, so it shows whether the field was used.
    Bytes sizes;
    for (const std::uint32_t v : {9u, 0u, 5u, 0u}) {
      const Bytes b = Le32(v);
      sizes.insert(sizes.end(), b.begin(), b.end());
    }
    localZip64.LocalExtra = ExtraField(0x0001, sizes);
    ZipEntryPlan centralZip64 = File("central-zip64");
    centralZip64.CentralSize = 0xFFFFFFFF;
    centralZip64.CentralPacked = 0xFFFFFFFF;
    centralZip64.LocalSize = 0;
    // The directory's field holds values just for what the header marks. Size and packed size are
    // marked and the offset is not, so two values are complete. The 7 tells this field's size from
    // the local zeros and from the real 5.
    Bytes csizes;
    for (const std::uint32_t v : {7u, 0u, 5u, 0u}) {
      const Bytes b = Le32(v);
      csizes.insert(csizes.end(), b.begin(), b.end());
    }
    centralZip64.CentralExtra = ExtraField(0x0001, csizes);
    ZipEntryPlan encryptedLocal = File("encrypted-local");
    encryptedLocal.LocalFlags = 1;
    ZipEntryPlan encryptedCentral = File("encrypted-central");
    encryptedCentral.Flags = 1;
    // Set apart from Flags so that the two headers disagree about encryption, the reverse of the
    // entry before.
    encryptedCentral.LocalFlags = 0;
    ZipEntryPlan strong = File("strong");
    // The bit for strong encryption without the plain encryption bit; 0x41 below sets the two
    // together.
    strong.Flags = 0x40;
    ZipEntryPlan strongBoth = File("strong-both");
    strongBoth.Flags = 0x41;
    ZipEntryPlan aes = File("aes");
    aes.Method = 99;
    aes.Flags = 1;
    // Method 99 says that the true method is in this field, whose last two bytes give 8.
    aes.LocalExtra = aes.CentralExtra = ExtraField(0x9901, Bytes{2, 0, 'A', 'E', 3, 8, 0});
    ZipEntryPlan bzip2 = File("bzip2-method");
    bzip2.Method = 12;
    ZipEntryPlan wideMethod = File("method-264");
    // The low byte is 8, so a reader that kept one byte of the method would take this for deflate.
    wideMethod.Method = 0x0108;
    ZipEntryPlan crcZero = File("crc-zero");
    // Not the CRC of the data, and the zip is still expected to be settled.
    crcZero.Crc = 0;
    add("sizes and flags", Written(Of({localZero, localOther, centralOther, marker, localZip64,
                                       centralZip64, encryptedLocal, encryptedCentral, strong,
                                       strongBoth, aes, bzip2, wideMethod, crcZero})));
  }

  // Extra fields libarchive reads past: padding, unknown ids, a byte left over.
  {
    ZipEntryPlan padded = File("padded");
    // Too short for a field, which needs four bytes for id and length. Two zeros count as padding;
    // two bytes that are not both zero are left to libarchive further down.
    padded.LocalExtra = padded.CentralExtra = Bytes{0, 0};
    ZipEntryPlan three = File("three-zeros");
    three.LocalExtra = Bytes{0, 0, 0};
    ZipEntryPlan unknown = File("unknown");
    unknown.LocalExtra = ExtraField(0x9999, B("abc"));
    // One byte after a complete field, too little to begin another.
    unknown.LocalExtra.push_back(1);
    ZipEntryPlan uidGid = File("uid-gid");
    uidGid.LocalExtra = ExtraField(0x7875, Bytes{1, 4, 0xE8, 3, 0, 0, 4, 0xE8, 3, 0, 0});
    add("extra fields", Written(Of({padded, three, unknown, uidGid})));
  }

  // End records: counts that lie, a comment, a stored zip inside a zip.
  {
    ZipPlan more = Of({File("a"), File("b")});
    // Two entries are there and five are claimed; the next case claims one. Both must be settled.
    more.Count = 5;
    add("count too high", Written(more));
    ZipPlan fewer = more;
    fewer.Count = 1;
    add("count too low", Written(fewer));
    ZipPlan commented = Of({File("a")});
    // The letters that begin every zip record, inside the comment: a search for the end record
    // must not stop at them.
    commented.Comment = B("a comment with PK in it");
    add("comment", Written(commented));
    ZipPlan bigComment = Of({File("a")});
    // With the 22 bytes of the end record this makes 16022, within the last 16384 of the file. The
    // 17000 used below makes 17022 and falls outside.
    bigComment.Comment = Bytes(16000, 'c');
    add("comment near the limit", Written(bigComment));
    // The inner zip is stored as it is, so its headers, directory and end record all appear whole
    // within the outer file and must not be taken for the outer one's.
    const Bytes inner = test::MakeZip(Of({File("inner.smc")}));
    ZipPlan outer =
        Of({File("outer.smc"), File("inner.zip", std::string(inner.begin(), inner.end()))});
    add("a zip inside a zip", Written(outer));
  }

  // Left to libarchive.
  {
    ZipPlan junk = Of({File("a")});
    // Eight bytes stand between the directory and the end record, so the directory no longer ends
    // where the end record begins.
    junk.BeforeEnd = B("JUNKJUNK");
    add("junk after the directory", Written(junk), false);
    ZipPlan farComment = Of({File("a")});
    farComment.Comment = Bytes(17000, 'c');
    add("end record beyond the last 16 KiB", Written(farComment), false);
    ZipPlan duplicate = Of({File("a"), File("b")});
    // Both directory entries now point at the first header.
    duplicate.Entries[1].Offset = 0;
    add("two entries of one header", Written(duplicate), false);
    ZipPlan beyond = Of({File("a"), File("b")});
    beyond.Entries[1].Offset = 100000;
    add("a header beyond the file", Written(beyond), false);
    ZipPlan misplaced = Of({File("a"), File("b")});
    // Inside the first header, where no signature begins.
    misplaced.Entries[1].Offset = 3;
    add("a header where there is none", Written(misplaced), false);
    ZipEntryPlan link = File("link", "target");
    // The type bits say symbolic link; its target is the member's data.
    link.Attributes = 0120777u << 16;
    add("a symbolic link", Written(Of({File("a"), link})), false);
    ZipEntryPlan unicode = File("x.smc");
    unicode.LocalExtra = ExtraField(0x7075, B("\x01\x00\x00\x00\x00uni.smc"));
    add("a Unicode path field", Written(Of({unicode})), false);
    ZipEntryPlan xl = File("x.smc");
    xl.LocalExtra = ExtraField(0x6c78, Bytes{5, 0, 3, 0xED, 0x41, 0, 0});
    add("an attributes field", Written(Of({xl})), false);
    ZipEntryPlan overrun = File("x.smc");
    // The length says 16 bytes and one follows.
    overrun.LocalExtra = Bytes{0x99, 0x99, 0x10, 0, 1};
    add("an extra field that overruns", Written(Of({overrun})), false);
    ZipEntryPlan shortExtra = File("x.smc");
    shortExtra.CentralExtra = Bytes{1, 0};
    add("two bytes of extra", Written(Of({shortExtra})), false);
    ZipEntryPlan emptyTime = File("x.smc");
    // Without even the byte that says which times are present.
    emptyTime.LocalExtra = ExtraField(0x5455, {});
    add("an empty time field", Written(Of({emptyTime})), false);
    ZipEntryPlan shortAes = File("x.smc");
    shortAes.CentralExtra = ExtraField(0x9901, B("abc"));
    add("a short AES field", Written(Of({shortAes})), false);
    ZipEntryPlan shortZip64 = File("x.smc");
    // Both sizes are marked, which asks for 16 bytes of values; the field holds four.
    shortZip64.LocalSize = 0xFFFFFFFF;
    shortZip64.LocalPacked = 0xFFFFFFFF;
    shortZip64.LocalExtra = ExtraField(0x0001, Le32(5));
    add("a short zip64 field", Written(Of({shortZip64})), false);
    ZipEntryPlan lockedDirectory = File("x.smc");
    // 0x41 alone is settled above; the bit added here, 0x2000, says that the directory itself is
    // encrypted.
    lockedDirectory.Flags = 0x2041;
    add("an encrypted directory", Written(Of({lockedDirectory})), false);
    add("no entries", Written(ZipPlan{}), false);
    // Unlike its neighbours in this block, this zip is expected to be settled: the record and the
    // locator are both written.
    ZipPlan lostLocator = Of({File("a")});
    lostLocator.Zip64End = true;
    add("a zip64 end record and locator", Written(lostLocator));
    add(
        "a zip cut short",
        [](const std::string& path) {
          // The 1000 stored bytes ensure that there are 600 to take. The cut falls within the
          // first member's data, so the directory and end record are gone.
          const Bytes b = test::MakeZip(Of({File("a", std::string(1000, 'a')), File("b")}));
          return WriteBytes(path, Bytes(b.begin(), b.begin() + 600));
        },
        false);
  }
  return cases;
}

// Each zip is written once and listed again in every zone, by the zip reader, by libarchive and by
// the program's own entry point. Listings are compared as text, so a failure shows the fields that
// differ.
TEST(ZipAgreement, EveryZipTheReaderSettlesIsListedAsLibArchiveListsIt) {
  test::TempDir dir;
  const std::vector<Case> cases = Cases();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir / ("case" + std::to_string(n++) + ".zip");
    ASSERT_TRUE(c.Make(path));
    for (const char* zone : Zones) {
      SCOPED_TRACE(zone);
      // It needs a name: an unnamed object would be destroyed at the end of this line, and the
      // listings would be made in the old zone.
      const Zone inZone(zone);
      const std::optional<ArchiveListing> ours = test::ZipReaderListing(path);
      const ArchiveListing theirs = ListArchiveWithLibArchive(path);
      // Works both ways. A zip that the reader should leave alone but settles fails too, even if
      // the listing happens to be right.
      EXPECT_EQ(ours.has_value(), c.Settled);
      if (ours) {
        EXPECT_EQ(test::Describe(*ours), test::Describe(theirs));
      }
      // Whichever reads it, the program's listing is libarchive's.
      EXPECT_EQ(test::Describe(ListArchive(path)), test::Describe(theirs));
      if (c.Settled) {
        EXPECT_TRUE(IsArchive(path));
      }
    }
  }
}

// A path is the name's stored bytes, UTF-8 marked or not, in both readers. The one change is
// libarchive's for MS-DOS names with "\" and no "/", which it makes where the name decodes as
// UTF-8 (the C library's, which still takes the old five- and six-byte forms). A marked name
// that is not UTF-8 cannot be converted, and libarchive gives it no name at all.
TEST(ZipAgreement, APathIsTheNameAsStored) {
  constexpr std::uint16_t Dos = 20, Unix = 0x031E, Marked = 0x0800;
  // The table walks the edges of UTF-8. f8 88 80 80 80 and fc 84 80 80 80 80 are the smallest
  // proper five- and six-byte forms, so their backslash changes. fc 83 bf bf bf bf would fit in
  // five bytes and c0 af in one, ed a0 80 is a surrogate and e3 82 is cut off, so in those it
  // stays.
  const struct {
    const char* Name;
    std::uint16_t Flags, Needed;
    const char* Path;
  } names[] = {
      {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0/\xe3\x83\x9e\xe3\x83\xaa\xe3\x82\xaa.sfc", Marked,
       Unix, "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0/\xe3\x83\x9e\xe3\x83\xaa\xe3\x82\xaa.sfc"},
      {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\\\xe3\x83\x9e.sfc", Marked, Dos,
       "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0/\xe3\x83\x9e.sfc"},
      {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\\\xe3\x83\x9e.sfc", Marked, Unix,
       "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\\\xe3\x83\x9e.sfc"},
      {"Pok\xc3\xa9mon \xc3\x89"
       "dition.smc",
       Marked, Dos,
       "Pok\xc3\xa9mon \xc3\x89"
       "dition.smc"},
      {"Pok\xc3\xa9mon\\caf\xc3\xa9.smc", Marked, Dos, "Pok\xc3\xa9mon/caf\xc3\xa9.smc"},
      {"Pok\xc3\xa9mon\\caf\xc3\xa9.smc", 0, Dos, "Pok\xc3\xa9mon/caf\xc3\xa9.smc"},
      {"\xf0\x9f\x8e\xae\\\xf4\x8f\xbf\xbf\xef\xbf\xbf.smc", Marked, Dos,
       "\xf0\x9f\x8e\xae/\xf4\x8f\xbf\xbf\xef\xbf\xbf.smc"},
      {"CAF\x82\\X.SMC", 0, Dos, "CAF\x82\\X.SMC"},
      {"old\xf4\x90\x80\x80\\x", 0, Dos, "old\xf4\x90\x80\x80/x"},
      {"old\xf8\x88\x80\x80\x80\\x", 0, Dos, "old\xf8\x88\x80\x80\x80/x"},
      {"old\xfc\x84\x80\x80\x80\x80\\x", 0, Dos, "old\xfc\x84\x80\x80\x80\x80/x"},
      {"long\xfc\x83\xbf\xbf\xbf\xbf\\x", 0, Dos, "long\xfc\x83\xbf\xbf\xbf\xbf\\x"},
      {"long\xc0\xaf\\x", 0, Dos, "long\xc0\xaf\\x"},
      {"half\xed\xa0\x80\\x", 0, Dos, "half\xed\xa0\x80\\x"},
      {"cut\xe3\x82\\x", 0, Dos, "cut\xe3\x82\\x"},
      {"bad\xff.smc", Marked, Unix, ""},
      {"long\xc0\xaf.smc", Marked, Unix, ""},
      {"half\xed\xa0\x80.smc", Marked, Unix, ""},
      {"old\xf4\x90\x80\x80.smc", Marked, Dos, ""},
      {"cut\xe3\x82", Marked, Unix, ""},
      {"ascii\\x.smc", Marked, Dos, "ascii/x.smc"},
  };
  ZipPlan plan;
  // Entries go in by table order, which lets a member be matched to its row by position.
  for (const auto& n : names) {
    ZipEntryPlan e = File(n.Name);
    e.Flags = n.Flags;
    e.Needed = n.Needed;
    plan.Entries.push_back(e);
  }
  test::TempDir dir;
  const std::string path = dir / "names.zip";
  ASSERT_TRUE(WriteBytes(path, test::MakeZip(plan)));
  const std::optional<ArchiveListing> ours = test::ZipReaderListing(path);
  ASSERT_TRUE(ours.has_value());
  const ArchiveListing theirs = ListArchiveWithLibArchive(path);
  // Both are held against paths written out by hand, since comparing the two listings with each
  // other would miss a mistake they share.
  for (const ArchiveListing* listing : {&*ours, &theirs}) {
    // Checked first because the loop indexes Members. A name that came out empty still counts as a
    // member, so the positions hold.
    ASSERT_EQ(listing->Members.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(listing->Members[i].Path, names[i].Path);
    }
  }
}

}  // namespace
}  // namespace vornis
