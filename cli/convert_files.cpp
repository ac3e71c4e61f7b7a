#include "cli/convert_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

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
#include "convert/target_name.h"

namespace vornis {
namespace {

// No progress where nobody watches it.
class NoProgress : public ConvertProgress {
 public:
  void Mark(int) override {}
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

// One file: true when its copy was written, or when a file found in a folder is no image.
bool ConvertOne(const std::string& given, bool named, const ConvertOptions& options) {
  struct stat st {};
  if (::stat(given.c_str(), &st) != 0) {
    PrintFileError(given, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    PrintFileError(given, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return false;
  }
  const FileEntry entry{given, AttrArchive, 0, static_cast<std::int64_t>(st.st_size), 1};
  const ProbeResult probe = ProbeImage(entry);
  if (probe.Outcome == ProbeOutcome::NotAnImage && !named) return true;
  if (!probe.IsImage()) {
    PrintFileError(given, probe.Outcome == ProbeOutcome::FileError ? std::strerror(probe.Errno)
                                                                   : "not a cartridge image");
    return false;
  }
  const CartInfoRecord& image = probe.Info;
  // The dialog's rule: the copy is made from the layout found, into another one.
  if (options.To == image.Format) {
    PrintFileError(given, SameLayoutReason(image.Format));
    return false;
  }

  const PathParts parts = Split(given);
  ConvertRequest request;
  request.SourceName = given;
  request.From = image.Format;
  request.To = options.To;
  request.Source = image.Identity;
  ConvertPlacement placement;
  placement.TargetDir = options.OutputDir.empty() ? parts.Dir : options.OutputDir;
  placement.ReplaceTarget = options.Force;
  placement.Extension = options.Extension;

  std::unique_ptr<ConvertProgress> progress = ProgressFor(given);
  const ConvertResult result = ConvertImage(request, *progress, placement);
  progress.reset();  // the line goes before any message
  return Told(given, result, {});
}

// The members of one archive: the one ARCHIVE#MEMBER names, or every image member. The copies
// go next to the archive, or into --output-dir, under each member's base name. An archive found
// in a folder that holds no image is passed over, as a file that is none.
bool ConvertMembers(const std::string& archive, const std::optional<std::string>& only, bool named,
                    const ConvertOptions& options) {
  const ArchiveListing listing = ListArchive(archive);
  const std::string shown = only ? MemberName(archive, *only) : archive;
  if (!listing.IsArchive) {
    PrintFileError(shown, listing.Error.empty() ? "not an archive" : listing.Error);
    return false;
  }
  ConvertPlacement placement;
  placement.TargetDir = options.OutputDir.empty() ? Split(archive).Dir : options.OutputDir;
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

// A name on the command line or in a folder: a file, an archive, or ARCHIVE#MEMBER.
bool ConvertNamed(const std::string& given, bool named, const ConvertOptions& options) {
  if (const std::optional<MemberRef> ref = SplitMemberName(given))
    return ConvertMembers(ref->Archive, ref->Member, named, options);
  if (IsArchive(given)) return ConvertMembers(given, std::nullopt, named, options);
  return ConvertOne(given, named, options);
}

}  // namespace

int RunConvert(const std::vector<std::string>& files, const ConvertOptions& options) {
  WalkOptions walk{options.Recursive, {}};
  if (!options.OutputDir.empty()) {
    // Told once, not for every file.
    struct stat st {};
    const int err = ::stat(options.OutputDir.c_str(), &st) != 0 ? errno
                    : S_ISDIR(st.st_mode)                       ? 0
                                                                : ENOTDIR;
    if (err != 0) {
      PrintFileError(options.OutputDir, std::strerror(err));
      return 1;
    }
    walk.Skip = std::pair{st.st_dev, st.st_ino};
  }
  int status = 0;
  WalkFiles(files, walk, [&](const WalkedFile& file) {
    if (!file.Error.empty()) {
      PrintFileError(file.Path, file.Error);
      status = 1;
    } else if (!ConvertNamed(file.Path, file.Named, options)) {
      status = 1;
    }
  });
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
