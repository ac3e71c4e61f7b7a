#include "cli/convert_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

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

  std::unique_ptr<ConvertProgress> progress;
  if (::isatty(STDERR_FILENO))
    progress = std::make_unique<ProgressLine>(PrintableName(given));
  else
    progress = std::make_unique<NoProgress>();
  const ConvertResult result = ConvertImage(request, *progress, placement);
  progress.reset();  // the line goes before any message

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
      PrintFileError(given, "changed while it was read; nothing written");
      return false;
    case ConvertOutcome::RefusedTargetExists:
      PrintFileError(given, target + " exists; --force replaces it");
      return false;
    case ConvertOutcome::FileError:
    default:
      PrintFileError(
          given, result.Errno != 0 ? std::strerror(result.Errno) : "cut short while it was copied");
      return false;
  }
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
    } else if (!ConvertOne(file.Path, file.Named, options)) {
      status = 1;
    }
  });
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
