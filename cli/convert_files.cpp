#include "cli/convert_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "archive/archive_listing.h"
#include "archive/image/member_image.h"
#include "archive/member_name.h"
#include "cart/cart_info.h"
#include "cart/probe.h"
#include "cli/file_walk.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "cli/progress_line.h"
#include "convert/convert_image.h"
#include "convert/safe_writer.h"
#include "convert/target_name.h"

namespace vornis {
namespace {

// No progress where nobody watches it.
class NoProgress : public ConvertProgress {
 public:
  void Mark(int) override {}
  bool ShowsCells() const override { return false; }
};

// The directory part of a path ("." for a bare name) and the name after it.
struct PathParts {
  std::string Dir;
  std::string Name;
};
PathParts Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

constexpr const char* ForeignLinkReason =
    "a symbolic link of another user's in another user's folder; not followed";

// Why a layout the source already has cannot be the target.
const char* SameLayoutReason(ImageFormat format) {
  return format == FormatSuperMagicom ? "already has a copier header (Super Magicom)"
                                      : "already has no copier header (MGD/Binary)";
}

// What became of one copy: "SOURCE -> TARGET" on standard output when it was written (true),
// else why not on standard error. streamError: why a member's stream failed, for a refusal or
// a file error that came from it.
bool Told(const std::string& given, const ConvertResult& result, const std::string& streamError) {
  const std::string target = PrintableName(result.TargetName);
  switch (result.Outcome) {
    case ConvertOutcome::Written: {
      const std::string line = PrintableName(given) + " -> " + target + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
      // A script reading the lines sees each copy as it is made.
      std::fflush(stdout);
      return true;
    }
    case ConvertOutcome::RefusedSameFile:
      PrintFileError(given, "the copy " + target + " would be the file itself; nothing written");
      return false;
    case ConvertOutcome::RefusedNotProbedFile:
      PrintFileError(given, streamError.empty() ? "changed while it was read; nothing written"
                                                : streamError + "; nothing written");
      return false;
    case ConvertOutcome::RefusedTargetExists:
      PrintFileError(given, target + " exists; --force replaces it");
      return false;
    case ConvertOutcome::RefusedSourceGrew:
      PrintFileError(given, "grew while it was copied; nothing written");
      return false;
    case ConvertOutcome::RefusedForeignLink:
      PrintFileError(given, ForeignLinkReason);
      return false;
    case ConvertOutcome::FileError:
    default:
      if (!streamError.empty()) {
        PrintFileError(given, streamError);
      } else {
        PrintFileError(given, result.Errno != 0 ? std::strerror(result.Errno)
                                                : "cut short while it was copied");
      }
      return false;
  }
}

std::unique_ptr<ConvertProgress> ProgressFor(const std::string& given) {
  if (::isatty(STDERR_FILENO)) return std::make_unique<ProgressLine>(PrintableName(given));
  return std::make_unique<NoProgress>();
}

// A file of the batch, looked at before anything is written.
struct Planned {
  WalkedFile File;
  // An archive, or ARCHIVE#MEMBER: its members are looked at and converted at its turn.
  bool Archive = false;
  // Not empty: refused, for this reason. Empty with Convert false: passed over in silence (no
  // image, found in a folder).
  std::string Refusal;
  bool Convert = false;
  bool Known = false;                      // stat found it: its identities below are real
  std::pair<dev_t, ino_t> Identity{};      // what its name leads to
  std::pair<dev_t, ino_t> NameIdentity{};  // the name itself (a link, if it is one)
  ConvertRequest Request;
  ConvertPlacement Placement;
  std::string TargetPath;
  // The target's directory and name in it; and what has the name now, if anything.
  std::tuple<dev_t, ino_t, std::string> TargetKey;
  std::optional<std::pair<dev_t, ino_t>> TargetNow;
};

std::pair<dev_t, ino_t> IdOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// Everything that can be told about one file without writing: the probe, the layouts, where the
// copy would go and what lies there now. outDir: the --output-dir, open, or -1.
Planned Plan(const WalkedFile& file, const ConvertOptions& options, int outDir) {
  Planned p;
  p.File = file;
  const std::string& given = file.Path;
  struct stat st {};
  if (::stat(given.c_str(), &st) != 0) {
    p.Refusal = std::strerror(errno);
    return p;
  }
  p.Known = true;
  p.Identity = p.NameIdentity = IdOf(st);
  if (struct stat named{}; ::lstat(given.c_str(), &named) == 0) p.NameIdentity = IdOf(named);
  if (!S_ISREG(st.st_mode)) {
    p.Refusal = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return p;
  }
  if (IsForeignLink(given)) {
    p.Refusal = ForeignLinkReason;
    return p;
  }
  const FileEntry entry{given, AttrArchive, 0, static_cast<std::int64_t>(st.st_size), 1};
  const ProbeResult probe = ProbeImage(entry);
  if (probe.Outcome == ProbeOutcome::NotAnImage && !file.Named) return p;
  if (!probe.IsImage()) {
    p.Refusal = probe.Outcome == ProbeOutcome::FileError ? std::strerror(probe.Errno)
                                                         : "not a cartridge image";
    return p;
  }
  const CartInfoRecord& image = probe.Info;
  // The file the probe read must be the one just looked at.
  if (image.Identity.Device != static_cast<std::uint64_t>(st.st_dev) ||
      image.Identity.Inode != static_cast<std::uint64_t>(st.st_ino) ||
      image.Identity.Size != static_cast<std::int64_t>(st.st_size)) {
    p.Refusal = "changed while it was read; nothing written";
    return p;
  }
  // The dialog's rule: the copy is made from the layout found, into another one.
  if (options.To == image.Format) {
    p.Refusal = SameLayoutReason(image.Format);
    return p;
  }

  p.Request.SourceName = given;
  p.Request.From = image.Format;
  p.Request.To = options.To;
  p.Request.Source = image.Identity;
  p.Placement.TargetDir = options.OutputDir.empty() ? Split(given).Dir : options.OutputDir;
  p.Placement.TargetDirFd = outDir;
  p.Placement.ReplaceTarget = options.Force;
  p.Placement.Extension = options.Extension;
  p.TargetPath = TargetPathOf(p.Request, p.Placement);
  const PathParts target = Split(p.TargetPath);
  struct stat dir {};
  const int dirStat = outDir >= 0 ? ::fstat(outDir, &dir) : ::stat(target.Dir.c_str(), &dir);
  if (dirStat == 0) {
    p.TargetKey = {dir.st_dev, dir.st_ino, target.Name};
    struct stat now {};
    if (::fstatat(outDir >= 0 ? outDir : AT_FDCWD,
                  outDir >= 0 ? target.Name.c_str() : p.TargetPath.c_str(), &now,
                  AT_SYMLINK_NOFOLLOW) == 0)
      p.TargetNow = IdOf(now);
  } else {
    // The converter reports a directory it cannot open; no other file can share it.
    p.TargetKey = {0, 0, p.TargetPath};
  }
  p.Convert = true;
  return p;
}

// A copy must neither replace another file of the batch, which would be lost or converted from
// the wrong bytes, nor the copy of an earlier one: both are refused before the first copy.
void RefuseCollisions(std::vector<Planned>& batch) {
  std::map<std::pair<dev_t, ino_t>, std::size_t> inputs;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!batch[i].Known) continue;
    inputs.emplace(batch[i].Identity, i);
    inputs.emplace(batch[i].NameIdentity, i);
  }
  std::map<std::tuple<dev_t, ino_t, std::string>, std::size_t> targets;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Planned& p = batch[i];
    if (!p.Convert) continue;
    const std::string target = PrintableName(p.TargetPath);
    if (p.TargetNow) {
      // The source itself is the converter's to refuse, with its own reason.
      const auto hit = inputs.find(*p.TargetNow);
      if (hit != inputs.end() && batch[hit->second].Identity != p.Identity) {
        p.Convert = false;
        p.Refusal = "the copy " + target + " would replace " +
                    PrintableName(batch[hit->second].File.Path) +
                    ", another file of this batch; nothing written";
        continue;
      }
    }
    const auto [earlier, first] = targets.emplace(p.TargetKey, i);
    if (!first) {
      p.Convert = false;
      p.Refusal = "the copy " + target + " is also the copy of " +
                  PrintableName(batch[earlier->second].File.Path) + "; nothing written";
    }
  }
}

// One planned file: true when its copy was written, or when it is passed over.
bool ConvertOne(const Planned& p) {
  const std::string& given = p.File.Path;
  if (!p.Convert) {
    if (p.Refusal.empty()) return true;
    PrintFileError(given, p.Refusal);
    return false;
  }
  std::unique_ptr<ConvertProgress> progress = ProgressFor(given);
  const ConvertResult result = ConvertImage(p.Request, *progress, p.Placement);
  progress.reset();  // the line goes before any message
  return Told(given, result, {});
}

// The members of one archive: the one ARCHIVE#MEMBER names, or every image member. The copies
// go next to the archive, or into --output-dir, under each member's base name. An archive found
// in a folder that holds no image is passed over, as a file that is none.
bool ConvertMembers(const std::string& archive, const std::optional<std::string>& only, bool named,
                    const ConvertOptions& options, int outDir) {
  const ArchiveListing listing = ListArchive(archive);
  const std::string shown = only ? MemberName(archive, *only) : archive;
  if (!listing.IsArchive) {
    PrintFileError(shown, listing.Error.empty() ? "not an archive" : listing.Error);
    return false;
  }
  ConvertPlacement placement;
  placement.TargetDir = options.OutputDir.empty() ? Split(archive).Dir : options.OutputDir;
  placement.TargetDirFd = outDir;
  placement.ReplaceTarget = options.Force;
  placement.Extension = options.Extension;
  bool ok = true, found = false;
  for (const ArchiveMember& m : listing.Members) {
    if (only && m.Path != *only) continue;
    const std::string given = MemberName(archive, m.Path);
    const MemberProbe probe = ProbeMember(archive, listing, m);
    if (!probe.Error.empty()) {
      PrintFileError(given, probe.Error);
      ok = false;
      found = true;
    } else if (!probe.Image) {
      // In a whole archive only its images are converted; a member named must be one.
      if (only) {
        PrintFileError(given, "not a cartridge image");
        ok = false;
        found = true;
      }
    } else if (options.To == probe.Image->Format) {
      PrintFileError(given, SameLayoutReason(probe.Image->Format));
      ok = false;
      found = true;
    } else {
      found = true;
      std::unique_ptr<ConvertProgress> progress = ProgressFor(given);
      const MemberConversion c =
          ConvertMember(archive, listing, m, *probe.Image, options.To, *progress, placement);
      progress.reset();
      if (!Told(given, c.Result, c.Error)) ok = false;
    }
    if (only) break;
  }
  if (!listing.Error.empty()) {
    PrintFileError(archive, listing.Error);
    return false;
  }
  if (!found) {
    if (!only && !named) return true;
    PrintFileError(shown, only ? "no such member" : "not a cartridge image");
    return false;
  }
  return ok;
}

// An archive or ARCHIVE#MEMBER of the batch, at its turn.
bool ConvertArchive(const WalkedFile& file, const ConvertOptions& options, int outDir) {
  if (const std::optional<MemberRef> ref = SplitMemberName(file.Path))
    return ConvertMembers(ref->Archive, ref->Member, file.Named, options, outDir);
  return ConvertMembers(file.Path, std::nullopt, file.Named, options, outDir);
}

// An archive's identity, so that no plain file's copy replaces it.
Planned PlanArchive(const WalkedFile& file) {
  Planned p;
  p.File = file;
  p.Archive = true;
  const std::optional<MemberRef> ref = SplitMemberName(file.Path);
  const std::string path = ref ? ref->Archive : file.Path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    p.Known = true;
    p.Identity = p.NameIdentity = IdOf(st);
    if (struct stat named{}; ::lstat(path.c_str(), &named) == 0) p.NameIdentity = IdOf(named);
  }
  return p;
}

}  // namespace

int RunConvert(const std::vector<std::string>& files, const ConvertOptions& options) {
  WalkOptions walk{options.Recursive, {}};
  // Opened once for the whole batch: every copy goes into this directory, whatever its name
  // comes to lead to while the batch runs.
  WriteDirectory outDir;
  if (!options.OutputDir.empty()) {
    struct stat st {};
    int err = outDir.Open(options.OutputDir);
    if (err == 0 && ::fstat(outDir.Fd(), &st) != 0) err = errno;
    if (err != 0) {
      PrintFileError(options.OutputDir, std::strerror(err));
      return 1;
    }
    walk.Skip = std::pair{st.st_dev, st.st_ino};
  }
  const int outFd = outDir.IsOpen() ? outDir.Fd() : -1;
  std::vector<Planned> batch;
  WalkFiles(files, walk, [&](const WalkedFile& file) {
    if (!file.Error.empty()) {
      Planned p;
      p.File = file;
      p.Refusal = file.Error;
      batch.push_back(std::move(p));
    } else if (SplitMemberName(file.Path) || IsArchive(file.Path)) {
      batch.push_back(PlanArchive(file));
    } else {
      batch.push_back(Plan(file, options, outFd));
    }
  });
  RefuseCollisions(batch);
  int status = 0;
  for (const Planned& p : batch) {
    const bool ok = p.Archive ? ConvertArchive(p.File, options, outFd) : ConvertOne(p);
    if (!ok) status = 1;
  }
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
