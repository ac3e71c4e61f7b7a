#include "cli/part_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cart/checksum.h"
#include "cart/copier_convert.h"
#include "cart/copier_layout.h"
#include "cart/header_place.h"
#include "cart/interleave.h"
#include "cart/part_names.h"
#include "cart/part_set.h"
#include "cart/probe.h"
#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "common/path_open.h"
#include "common/read_at.h"
#include "convert/file_assembly.h"
#include "convert/safe_writer.h"
#include "convert/target_name.h"

namespace vornis {
namespace {

constexpr std::int64_t BytesPerMbit = 131072;
constexpr mode_t NewFileMode = 0644;

// The folder part of a path ("." for a bare name) and the name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

void Said(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Writes pieces as path; true when written, else the reason has been told.
bool Write(const std::string& shown, const std::string& path, bool force,
           const std::vector<FilePiece>& pieces) {
  const auto [dir, name] = SplitPath(path);
  WriteDirectory folder;
  if (const int err = folder.Open(dir)) {
    PrintFileError(dir, folder.RefusedLink() ? ForeignLinkReason : std::strerror(err));
    return false;
  }
  const AssemblyResult r = AssembleFile(folder, name, NewFileMode, force, pieces);
  switch (r.Outcome) {
    case AssemblyOutcome::Written:
      return true;
    case AssemblyOutcome::TargetExists:
      PrintFileError(path, "exists; nothing written (--force replaces it)");
      return false;
    case AssemblyOutcome::SourceShort:
      PrintFileError(shown, "changed while it was read; nothing written");
      return false;
    case AssemblyOutcome::Failed:
    case AssemblyOutcome::Interrupted:  // no progress asks it here
      break;
  }
  PrintFileError(path, std::string(std::strerror(r.Errno)) + "; nothing written");
  return false;
}

// An image opened and probed: the descriptor the rest reads through.
struct OpenImage {
  OpenedPath File;
  CartInfoRecord Info;
};

std::optional<OpenImage> OpenAndProbe(const std::string& path) {
  OpenImage image{OpenPath(path, OpenAs::Reading), {}};
  if (!image.File) {
    PrintFileError(path, OpenErrorText(image.File));
    return std::nullopt;
  }
  if (!image.File.IsOpenForReading()) {
    PrintFileError(path,
                   S_ISDIR(image.File.Stat.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return std::nullopt;
  }
  const ProbeResult probe = ProbeOpenFile(image.File.Fd.Get(), image.File.Stat);
  if (!probe.IsImage()) {
    PrintFileError(path, probe.Outcome == ProbeOutcome::FileError ? std::strerror(probe.Errno)
                                                                  : "not a cartridge image");
    return std::nullopt;
  }
  image.Info = probe.Info;
  return image;
}

std::string Hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

// --- fix --checksum

// The checksum the image should state: its sum with the stored pair counted as any pair that
// adds up to 0xFFFF (0xFFFF, 0x0000), as it will be once written.
std::optional<std::uint16_t> RightChecksum(const OpenImage& image, const std::string& shown) {
  const CartInfoRecord& info = image.Info;
  const std::int64_t size = info.Identity.Size, start = info.HeaderSize;
  const std::int64_t pairAt = info.HeaderOffset + static_cast<std::int64_t>(ComplementAt);
  CartChecksumSum sum(size - start);
  PlainOrder plain(size - start, info.Interleaved);
  std::vector<std::uint8_t> buffer(1 << 16);
  for (std::int64_t pos = start; pos < size;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(size - pos, static_cast<std::int64_t>(buffer.size())));
    const ssize_t n = ReadAt(image.File.Fd.Get(), buffer.data(), want, pos);
    if (n <= 0) {
      PrintFileError(shown, n < 0 ? std::strerror(errno) : "changed while it was read");
      return std::nullopt;
    }
    const std::uint8_t pair[4] = {0xFF, 0xFF, 0x00, 0x00};
    for (int i = 0; i < 4; ++i)
      if (const std::int64_t at = pairAt + i - pos; at >= 0 && at < n)
        buffer[static_cast<std::size_t>(at)] = pair[i];
    plain.Feed(std::span(buffer).first(static_cast<std::size_t>(n)),
               [&](std::span<const std::uint8_t> b) { sum.Add(b); });
    pos += n;
  }
  return sum.Sum();
}

bool FixChecksum(const std::string& path, bool dryRun) {
  const std::optional<OpenImage> image = OpenAndProbe(path);
  if (!image) return false;
  const CartHeaderBytes& h = image->Info.HeaderBytes;
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(h[ExtendedHeaderSize + at] | h[ExtendedHeaderSize + at + 1]
                                                                       << 8);
  };
  const std::uint16_t stored = word(ChecksumAt), complement = word(ComplementAt);
  const std::optional<std::uint16_t> right = RightChecksum(*image, path);
  if (!right) return false;
  const auto inverse = static_cast<std::uint16_t>(~*right);
  const std::string shown = PrintableName(path);
  if (stored == *right && complement == inverse) {
    Said(shown + ": checksum " + Hex4(stored) + " (complement " + Hex4(complement) +
         ") is right\n");
    return true;
  }
  const std::string change = shown + ": checksum " + Hex4(stored) + " -> " + Hex4(*right) +
                             ", complement " + Hex4(complement) + " -> " + Hex4(inverse);
  if (dryRun) {
    Said(change + " (not written)\n");
    return true;
  }
  // The file again, all of it, but for the four bytes: written beside it and renamed over it.
  const std::int64_t pairAt = image->Info.HeaderOffset + static_cast<std::int64_t>(ComplementAt);
  const int fd = image->File.Fd.Get();
  const std::int64_t size = image->Info.Identity.Size;
  std::vector<FilePiece> pieces;
  pieces.push_back({fd, 0, pairAt});
  pieces.push_back(
      {-1,
       0,
       0,
       {static_cast<std::uint8_t>(inverse & 0xFF), static_cast<std::uint8_t>(inverse >> 8),
        static_cast<std::uint8_t>(*right & 0xFF), static_cast<std::uint8_t>(*right >> 8)}});
  pieces.push_back({fd, pairAt + 4, size - pairAt - 4});
  if (!Write(path, path, true, pieces)) return false;
  Said(change + "\n");
  return true;
}

// --- split

bool Split(const std::string& path, const CopierTarget& target, std::int64_t partBytes,
           bool force) {
  const std::optional<OpenImage> image = OpenAndProbe(path);
  if (!image) return false;
  const CartInfoRecord& info = image->Info;
  const std::int64_t size = info.Identity.Size;
  const std::int64_t length = size - info.HeaderSize;
  if (length <= partBytes) {
    PrintFileError(path, "fits in one part; nothing written");
    return false;
  }
  const CopierLayoutRow& row = LayoutRow(target.Layout);
  const int count = static_cast<int>((length + partBytes - 1) / partBytes);
  if (count > MaxParts) {
    PrintFileError(path, "would be " + std::to_string(count) + " parts, more than " +
                             std::to_string(MaxParts) + "; nothing written");
    return false;
  }
  // The data in the target's order: its interleave made or undone, a block at a time.
  // (A file in the target's layout already has the target's order.)
  const CopierConversion plan = PlanCopierConversion(info, size, target);
  if (!plan.Refusal.empty() && !plan.Already) {
    PrintFileError(path, plan.Refusal);
    return false;
  }
  std::vector<std::int64_t> order;  // the source's position of each block of the target's data
  if (plan.DataOrder.empty()) {
    for (std::int64_t at = 0; at < length; at += InterleaveBlockSize) order.push_back(at);
  } else {
    for (const std::uint32_t b : plan.DataOrder) order.push_back(b * InterleaveBlockSize);
  }
  const auto [dir, name] = SplitPath(path);
  const int mbit = static_cast<int>((length + BytesPerMbit - 1) / BytesPerMbit);
  const std::vector<std::string> names = PartNames(row.Parts, name, count, mbit);
  const int fd = image->File.Fd.Get();
  const CopierImageFacts whole = ImageFactsOf(info, length);
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const std::int64_t from = i * partBytes, to = std::min(length, from + partBytes);
    std::vector<FilePiece> pieces;
    // A Game Doctor keeps its header in the first file only; the others, one in each.
    if (i == 0 || row.Parts != PartNaming::GameDoctorFiles) {
      CopierImageFacts facts = whole;
      facts.DataBytes = to - from;
      facts.MoreParts = i + 1 < count;
      CopierHeader header{};
      WriteCopierHeader(target.Layout, facts, header);
      pieces.push_back({-1, 0, 0, std::vector<std::uint8_t>(header.begin(), header.end())});
    }
    for (std::int64_t at = from; at < to;) {
      const std::int64_t block = at / InterleaveBlockSize, within = at % InterleaveBlockSize;
      const std::int64_t n = std::min(to - at, InterleaveBlockSize - within);
      const std::int64_t src = info.HeaderSize + order[static_cast<std::size_t>(block)] + within;
      if (!pieces.empty() && pieces.back().Fd == fd &&
          pieces.back().Offset + pieces.back().Length == src)
        pieces.back().Length += n;
      else
        pieces.push_back({fd, src, n});
      at += n;
    }
    const std::string out = JoinPath(dir, names[static_cast<std::size_t>(i)]);
    if (!Write(path, out, force, pieces)) {
      ok = false;
      break;
    }
    Said(PrintableName(path) + " -> " + PrintableName(out) + "\n");
  }
  return ok;
}

// --- join

// The joined image's name: the set's, with its layout's extension, beside the first part.
std::string JoinedName(const std::string& first, CopierLayout layout) {
  const std::string whole = SetWholePath(first).value_or(first + ".joined");
  const auto [dir, name] = SplitPath(whole);
  return JoinPath(dir, TargetName(name, LayoutRow(layout).Extensions[0]));
}

bool Join(std::vector<std::string> paths, const std::string& output, bool force) {
  if (paths.size() == 1) paths = FindPartFiles(paths[0]);
  std::vector<OpenedPath> opened;
  std::vector<PartInput> parts;
  for (const std::string& p : paths) {
    opened.push_back(OpenPath(p, OpenAs::Reading));
    const OpenedPath& o = opened.back();
    if (!o) {
      PrintFileError(p, OpenErrorText(o) + "; nothing written");
      return false;
    }
    if (!o.IsOpenForReading()) {
      PrintFileError(p, "not a regular file; nothing written");
      return false;
    }
    parts.push_back({p, o.Fd.Get(), static_cast<std::int64_t>(o.Stat.st_size)});
  }
  if (parts.size() < 2) {
    PrintFileError(paths.empty() ? std::string("join") : paths[0],
                   "no other part of its set found; nothing written");
    return false;
  }
  const PartSetCheck check = CheckPartSet(parts);
  if (!check.Problem.empty()) {
    PrintError(PrintableName(check.Problem) + "; nothing written");
    return false;
  }
  const std::string out = output.empty() ? JoinedName(paths[0], check.Layout) : output;
  for (const OpenedPath& o : opened) {
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0 && st.st_dev == o.Stat.st_dev && st.st_ino == o.Stat.st_ino) {
      PrintFileError(out, "is one of the parts; nothing written");
      return false;
    }
  }
  const CopierHeader header = JoinedHeader(check);
  std::vector<FilePiece> pieces;
  pieces.push_back({-1, 0, 0, std::vector<std::uint8_t>(header.begin(), header.end())});
  for (std::size_t i = 0; i < parts.size(); ++i)
    pieces.push_back({parts[i].Fd, check.DataStart[i], check.DataLength[i]});
  if (!Write(paths[0], out, force, pieces)) return false;
  std::string line;
  for (const std::string& p : paths) line += (line.empty() ? "" : " + ") + PrintableName(p);
  Said(line + " -> " + PrintableName(out) + "\n");
  return true;
}

}  // namespace

int RunFixCommand(const CommandArgs& args) {
  InstallCommandSignalHandlers();
  const bool dryRun = args.Has(FixDryRunOption);
  bool ok = true;
  for (const std::string& file : args.Operands()) ok = FixChecksum(file, dryRun) && ok;
  return ok ? ExitAllHandled : ExitSomeFailed;
}

int RunSplitCommand(const CommandArgs& args) {
  const std::optional<CopierTarget> target = CopierTargetNamed(args.Value(SplitToOption));
  if (!target) return args.UsageError("unknown layout");
  std::int64_t mbit = 8;
  if (args.Has(PartSizeOption)) mbit = std::stoll(std::string(args.Value(PartSizeOption)));
  InstallCommandSignalHandlers();
  bool ok = true;
  for (const std::string& file : args.Operands())
    ok = Split(file, *target, mbit * BytesPerMbit, args.Has(ForceOption)) && ok;
  return ok ? ExitAllHandled : ExitSomeFailed;
}

int RunJoinCommand(const CommandArgs& args) {
  InstallCommandSignalHandlers();
  return Join(args.Operands(), std::string(args.Value(JoinOutputOption)), args.Has(ForceOption))
             ? ExitAllHandled
             : ExitSomeFailed;
}

}  // namespace vornis
