#include "cli/zip_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "archive/archive_members.h"
#include "archive/game_zip.h"
#include "archive/member_name.h"
#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/database_options.h"
#include "cli/exit_status.h"
#include "cli/file_report.h"
#include "cli/matched_name.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"
#include "convert/safe_writer.h"

namespace vornis {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string LastOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The whole file, read through the descriptor it was judged by; empty with why set when it
// cannot be, or when it is no longer the file that was probed.
std::vector<std::uint8_t> ReadImage(const std::string& path, const FileIdentity& probed,
                                    std::string& why) {
  // Every link on the way judged, as when it was probed (OpenPath).
  OpenedPath file = OpenPath(path, OpenAs::Reading);
  if (!file) {
    why = OpenErrorText(file);
    return {};
  }
  const UniqueFd fd = std::move(file.Fd);
  struct stat st = file.Stat;
  if (!file.IsRegular() || IdentityOf(st) != probed) {
    why = "changed while it was read; nothing written";
    return {};
  }
  if (st.st_size > MaxMemberSize) {
    why = "too large for a cartridge image";
    return {};
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n =
        ReadAt(fd.Get(), data.data() + got, data.size() - got, static_cast<std::int64_t>(got));
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "changed while it was read; nothing written";
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  if (::fstat(fd.Get(), &st) != 0 || IdentityOf(st) != probed) {
    why = "changed while it was read; nothing written";
    return {};
  }
  return data;
}

// The zip written, read back: the same bytes as were meant, and its member inflating to the
// image's own bytes. Empty when it holds, else why not.
std::string CheckWritten(const TempFileWriter& out, const std::vector<std::uint8_t>& zip,
                         const std::vector<std::uint8_t>& image, std::size_t nameLength) {
  std::vector<std::uint8_t> back(zip.size() + 1);
  std::size_t got = 0;
  while (got < back.size()) {
    const std::int64_t n =
        out.ReadBack(back.data() + got, back.size() - got, static_cast<std::int64_t>(got));
    if (n < 0) return std::strerror(static_cast<int>(-n));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != zip.size() || std::memcmp(back.data(), zip.data(), zip.size()) != 0)
    return "the zip read back is not what was written";
  // The one member's data, after its local header and name, up to the central directory.
  z_stream z{};
  if (::inflateInit2(&z, -MAX_WBITS) != Z_OK) return "cannot check the zip (zlib)";
  std::vector<std::uint8_t> inflated(image.size() + 1);
  const std::size_t data = 30 + nameLength;
  z.next_in = back.data() + data;
  z.avail_in = static_cast<uInt>(zip.size() - data);
  z.next_out = inflated.data();
  z.avail_out = static_cast<uInt>(inflated.size());
  const int r = ::inflate(&z, Z_FINISH);
  const std::size_t produced = inflated.size() - z.avail_out;
  ::inflateEnd(&z);
  if (r != Z_STREAM_END || produced != image.size() ||
      std::memcmp(inflated.data(), image.data(), image.size()) != 0)
    return "the zip read back does not give the image";
  return {};
}

bool ZipOne(const std::string& given, const ZipOptions& options, DatabaseSet& databases) {
  const FileReport report = ReportOn(given, options.Rename ? &databases : nullptr);
  for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
  if (report.Kind != FileKind::Image) {
    PrintFileError(given, report.Error);
    return false;
  }
  // The member keeps the file's own extension; the zip is named after the rest.
  const std::string last = LastOf(given);
  const std::string extension(ExtensionOf(last));
  std::string base = last.substr(0, last.size() - extension.size());
  if (options.Rename) {
    if (!report.Match) {
      PrintFileError(given, "no match in the databases; nothing written");
      return false;
    }
    base = report.Match->Name;
  }
  const std::string member = base + extension, zipName = base + ".zip";
  for (const std::string& name : {member, zipName}) {
    if (const std::string why = RefusedNameReason(name); !why.empty()) {
      PrintFileError(given, PrintableName(name) + " is refused: " + why + "; nothing written");
      return false;
    }
  }
  std::string why;
  const std::vector<std::uint8_t> image = ReadImage(given, report.Info.Identity, why);
  if (!why.empty()) {
    PrintFileError(given, why);
    return false;
  }
  const std::vector<std::uint8_t> zip = MakeGameZip({{member, image}});
  if (zip.empty()) {
    PrintFileError(given, "cannot be zipped (zlib)");
    return false;
  }
  const std::string folder = options.OutputDir.empty() ? FolderOf(given) : options.OutputDir;
  const std::string shown =
      (options.OutputDir.empty() ? FolderOf(given) == "." ? std::string() : FolderOf(given)
                                 : options.OutputDir + "/") +
      zipName;
  WriteDirectory dir;
  TempFileWriter out;
  int err = dir.Open(folder);
  if (err == 0) err = out.Create(0644, dir);
  if (err == 0) err = out.WriteAll(zip.data(), zip.size());
  if (err != 0) {
    out.Abandon();
    PrintFileError(shown, std::strerror(err));
    return false;
  }
  if (const std::string bad = CheckWritten(out, zip, image, member.size()); !bad.empty()) {
    out.Abandon();
    PrintFileError(shown, bad + "; nothing written");
    return false;
  }
  if (err = out.Finish(); err == 0) err = out.Commit(zipName, options.Force);
  if (err != 0) {
    out.Abandon();
    PrintFileError(shown, err == EEXIST ? "already exists (--force replaces it)"
                                        : std::string(std::strerror(err)));
    return false;
  }
  const std::string line = PrintableName(given) + " -> " + PrintableName(shown) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return true;
}

}  // namespace

int RunZipCommand(const CommandArgs& args) {
  std::optional<DatabaseOptions> databases = DatabaseOptionsOf(args);
  if (!databases) return ExitUsage;
  ZipOptions options;
  options.Rename = args.Has(RenameOption);
  options.Force = args.Has(ForceOption);
  options.OutputDir = std::string(args.Value(OutputDirOption));
  options.Files = args.Operands();
  if (options.Rename && databases->None)
    return args.UsageError("--no-dat leaves --rename nothing to match against");
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(*databases));
  return RunZip(options, set);
}

int RunZip(const ZipOptions& options, DatabaseSet& databases) {
  int status = 0;
  for (const std::string& file : options.Files)
    if (!ZipOne(file, options, databases)) status = 1;
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
