// Fuzzes the image probe over any file contents and any size the listing may claim for them.
//
// Input: one control byte, then the file's contents.
//   bit 0      the entry's name starts with ".." (a file like any other: only ".." is the parent)
//   bits 1..3  what the listing says the size is, against the real size n:
//              0 n, 1 n rounded down to 512, 2 n rounded up to 512 (the file shrank since it
//              was listed), 3 n plus 512 x the next byte, 4 n less 512 x the next byte (it
//              grew; may go below 0), 5 zero, 6 minus 512, 7 n rounded up plus 4 GiB
//   bit 4      the fields the design reads at 0x7FC0 are made to look like a header (a
//              printable name, a ROM size of 1 to 64 Mbit): the header must then be read there,
//              whatever the rest of the file holds
// Every result is checked against a plain reading of the probe's rules, so a wrong answer
// counts as a finding, not only a crash. Where the header lies is the one rule in
// cart/header_place.h; its result is checked against the fields read from that place.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cart/copier_layout.h"
#include "cart/header_place.h"
#include "cart/interleave.h"
#include "cart/maker_table.h"
#include "cart/probe.h"

namespace {

using vornis::CartInfoRecord;

// The record a screen keeps from probe to probe.
CartInfoRecord CartInfo;

constexpr std::int64_t Unit = 512;
constexpr std::int64_t NameAt = 0x7FC0;
constexpr std::int64_t TypeAt = 0x16;
constexpr std::int64_t HeaderEnd = 0x7FDC;

std::string workDir;

void RemoveWorkDir() {
  if (!workDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
  }
}

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "probe fuzzer: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fault(what);
}

bool WriteContents(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (size > 0) {
    const ssize_t w = ::write(fd, data, size);
    if (w <= 0) {
      ok = false;
      break;
    }
    data += w;
    size -= static_cast<std::size_t>(w);
  }
  return ::close(fd) == 0 && ok;
}

std::int64_t ClaimedSize(unsigned mode, std::int64_t n, std::uint8_t k) {
  const std::int64_t down = n / Unit * Unit;
  const std::int64_t up = (n + Unit - 1) / Unit * Unit;
  switch (mode) {
    case 0:
      return n;
    case 1:
      return down;
    case 2:
      return up;
    case 3:
      return up + Unit * k;
    case 4:
      return down - Unit * k;
    case 5:
      return 0;
    case 6:
      return -Unit;
    default:
      return up + (std::int64_t{1} << 32);
  }
}

// The 64-byte block at pos as the probe reads it: zeros past the end of the file.
vornis::HeaderBlock BlockAt(const std::uint8_t* file, std::int64_t n, std::int64_t pos) {
  vornis::HeaderBlock b{};
  for (std::size_t i = 0; i < b.size() && pos + static_cast<std::int64_t>(i) < n; ++i)
    b[i] = file[pos + static_cast<std::int64_t>(i)];
  return b;
}

// What the probe must find, straight from its rules. False: not an image.
bool Expected(std::int64_t claimed, const std::uint8_t* file, std::int64_t n, CartInfoRecord& out) {
  if (claimed < 0 || claimed % Unit != 0) return false;
  if (n < HeaderEnd) return false;
  std::uint8_t sum = 0;
  for (std::int64_t i = 17; i <= 32; ++i) sum = static_cast<std::uint8_t>(sum + file[i]);
  // Which copier wrote the header is the layout table's to say: its ID bytes in the first 512.
  vornis::CopierHeader first{};
  for (std::size_t i = 0; i < first.size() && static_cast<std::int64_t>(i) < n; ++i)
    first[i] = file[i];
  const vornis::CopierLayout layout =
      vornis::TellCopierLayout(first, sum == 0, claimed % 1024 == Unit && n >= Unit);
  const vornis::CopierLayoutRow& row = vornis::LayoutRow(layout);
  const bool copier = row.HeaderSize > 0;
  const std::int64_t header = copier ? Unit : 0;
  if (n < header + HeaderEnd) return false;
  out.Format = copier ? vornis::FormatSuperMagicom : vornis::FormatMultiGameDoctor;
  out.DefaultTarget = copier ? vornis::FormatMultiGameDoctor : vornis::FormatSuperMagicom;
  out.FormatName = row.Name;
  out.HeaderSize = static_cast<std::int16_t>(header);
  out.Layout = layout;

  const vornis::HeaderBlock lo = BlockAt(file, n, header + vornis::LoRomHeaderAt);
  const vornis::HeaderBlock hi = BlockAt(file, n, header + vornis::HiRomHeaderAt);
  const vornis::HeaderBlock exHi = BlockAt(file, n, header + vornis::ExHiRomHeaderAt);
  const vornis::HeaderBlock exLo =
      BlockAt(file, n, header + vornis::ExHiRomMinImage + vornis::LoRomHeaderAt);
  const bool hasHi = header + vornis::HiRomHeaderAt + 64 <= n;
  const bool hasExHi =
      n - header > vornis::ExHiRomMinImage && header + vornis::ExHiRomHeaderAt + 64 <= n;
  const bool hasExLo = n - header > vornis::ExHiRomMinImage;
  const std::optional<vornis::CartMapping> interleaved =
      vornis::CanInterleave(n - header)
          ? vornis::InterleavedHeaderPlace(lo, hasHi ? &hi : nullptr, hasExLo ? &exLo : nullptr,
                                           hasExHi ? &exHi : nullptr)
          : std::nullopt;
  if (interleaved) {
    out.Interleaved = true;
    out.Mapping = *interleaved;
    out.HeaderOffset = header + vornis::LoRomHeaderAt +
                       (*interleaved == vornis::CartMapping::ExHiROM ? vornis::ExHiRomMinImage : 0);
  } else {
    out.Mapping = vornis::ChooseHeaderPlace(lo, hasHi ? &hi : nullptr, hasExHi ? &exHi : nullptr);
    out.HeaderOffset = header + vornis::HeaderPlaceOf(out.Mapping);
  }
  const std::uint8_t* h = file + out.HeaderOffset;

  // The name is the 21-byte title field; the 16 bytes before the header and its first 32 are
  // kept as they are, zeros past the end of the file.
  out.RomName = "";
  for (std::int64_t i = 0; i < 21 && h[i] != 0; ++i) out.RomName.Append(static_cast<char>(h[i]));
  for (std::size_t i = 0; i < out.HeaderBytes.size(); ++i) {
    const std::int64_t pos = out.HeaderOffset - 16 + static_cast<std::int64_t>(i);
    out.HeaderBytes[i] = pos < n ? file[static_cast<std::size_t>(pos)] : 0;
  }
  const std::uint8_t* f = h + TypeAt;
  out.RomType = f[0];
  const int rom = f[1] < vornis::MaxSizeCode ? f[1] : vornis::MaxSizeCode;
  const int ram = f[2] < vornis::MaxSizeCode ? f[2] : vornis::MaxSizeCode;
  out.RomSizeMbit = static_cast<std::int32_t>((std::int64_t{1} << (rom + 3)) / 1024);
  out.RamSizeKbit = std::int64_t{1} << (ram + 3);
  out.MakerId = static_cast<std::uint16_t>(f[3] << 8 | f[4]);
  out.MakerName = vornis::FindMaker(out.MakerId);
  out.Version = f[5];
  return true;
}

// Gives the name field at 0x7FC0 (past a copier header when bytes 17..32 sum to 0) a printable
// name ended by zeros, and the ROM size code a size of 1 to 64 Mbit, from the bytes already there.
void DesignHeader(std::vector<std::uint8_t>& file, std::int64_t claimed) {
  std::uint8_t sum = 0;
  for (std::size_t i = 17; i <= 32 && i < file.size(); ++i)
    sum = static_cast<std::uint8_t>(sum + file[i]);
  // Past the copier header the layout table tells (its ID bytes count, not only the sum).
  vornis::CopierHeader first{};
  for (std::size_t i = 0; i < first.size() && i < file.size(); ++i) first[i] = file[i];
  const vornis::CopierLayout layout = vornis::TellCopierLayout(
      first, sum == 0 && file.size() > 32,
      claimed % 1024 == Unit && file.size() >= static_cast<std::size_t>(Unit));
  const std::size_t at = static_cast<std::size_t>(vornis::LayoutRow(layout).HeaderSize + NameAt);
  if (file.size() < at + vornis::HeaderBlockSize) return;
  const std::size_t length = 1 + file[at] % 21;
  for (std::size_t i = 0; i < 21; ++i)
    file[at + i] = i < length ? static_cast<std::uint8_t>(0x20 + file[at + i] % 0x5F) : 0;
  file[at + vornis::RomSizeCodeAt] = static_cast<std::uint8_t>(7 + file[at + 0x17] % 7);
}

bool SameKeptFields(const CartInfoRecord& a, const CartInfoRecord& b) {
  return a.DefaultTarget == b.DefaultTarget && a.RomName.view() == b.RomName.view() &&
         a.RomType == b.RomType && a.Version == b.Version && a.RomSizeMbit == b.RomSizeMbit &&
         a.RamSizeKbit == b.RamSizeKbit && a.MakerId == b.MakerId && a.HeaderSize == b.HeaderSize &&
         a.MakerName.view() == b.MakerName.view();
}

bool SamePlace(const CartInfoRecord& a, const CartInfoRecord& b) {
  return a.Mapping == b.Mapping && a.HeaderOffset == b.HeaderOffset && a.Layout == b.Layout &&
         a.Interleaved == b.Interleaved;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory file system when there is one: the probe reads a fresh file on every run.
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string templ = base + "/vornis-probe-fuzz-XXXXXX";
  if (!::mkdtemp(templ.data()) || ::chdir(templ.c_str()) != 0) Fault("no working directory");
  workDir = templ;
  std::atexit(RemoveWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  std::vector<std::uint8_t> file(data + 1, data + size);
  const auto n = static_cast<std::int64_t>(file.size());
  const bool twoDots = (control & 1) != 0;
  const bool designed = (control & 16) != 0;
  const std::string name = twoDots ? "..fuzz.img" : "fuzz.img";

  vornis::FileEntry entry;
  entry.Name = name;
  entry.Attr = vornis::AttrArchive;
  entry.Size = ClaimedSize((control >> 1) & 7u, n, file.empty() ? 0 : file[0]);
  if (designed) DesignHeader(file, entry.Size);
  if (!WriteContents(name, file.data(), file.size())) Fault("cannot write the input file");

  // Different from anything a probe stores, so a field that is wrongly kept or touched shows.
  CartInfo = CartInfoRecord{};
  CartInfo.RomName = "\x01previous";
  CartInfo.MakerName = "previous";
  CartInfo.RomSizeMbit = -7;
  const CartInfoRecord before = CartInfo;

  CartInfoRecord want = before;
  const bool image = Expected(entry.Size, file.data(), n, want);
  const vornis::ProbeResult probe = vornis::ProbeImage(entry);
  Check(probe.Outcome != vornis::ProbeOutcome::FileError, "a file error on a readable file");
  probe.StoreIn(CartInfo);
  const bool got = probe.IsImage();
  Check(got == image, image ? "an image was refused" : "a non-image was accepted");
  if (!got) {
    Check(CartInfo.Format == vornis::FormatNotAnImage, "Format after a refusal");
    Check(CartInfo.FormatName.view() == "Not an image", "FormatName after a refusal");
    Check(SameKeptFields(CartInfo, before), "a refusal changed the other fields");
    return 0;
  }
  Check(CartInfo.Format == want.Format && CartInfo.FormatName.view() == want.FormatName.view(),
        "format");
  Check(SameKeptFields(CartInfo, want), "header fields differ from the file");
  Check(SamePlace(CartInfo, want), "header read from another place");
  Check(CartInfo.HeaderBytes == want.HeaderBytes, "header bytes kept differ from the file");
  if (designed && !want.Interleaved && n >= want.HeaderSize + NameAt + 64)
    Check(CartInfo.Mapping == vornis::CartMapping::LoROM, "a designed header at 0x7FC0 was left");
  ::unlink(name.c_str());
  return 0;
}
