#include "cli/messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/printable.h"

namespace vornis {
namespace {

constexpr std::string_view Synopsis =
    "Usage: vornis [--no-mouse] [DIR]\n"
    "       vornis info [--json] [-r] [--dat PATH]... [--no-dat] FILE...\n"
    "       vornis convert --to smc|mgd|rom|sfc [--force] [--output-dir DIR] [-r] FILE...\n"
    "       vornis rename [--dat PATH]... [-n|--dry-run] [-r] FILE...\n"
    "       vornis patch [--dat PATH]... [--no-dat] [--headered|--headerless] [--force]\n"
    "                    [-o OUT] IMAGE PATCH...\n"
    "       vornis patch --make-bps|--make-ips ORIGINAL MODIFIED -o PATCH\n"
    "       vornis --help | --version\n";

constexpr std::string_view Details =
    "\n"
    "Without a command, browse DIR (the current directory when none is given) on the\n"
    "full screen; --dat and --no-dat before DIR choose what F3 matches against.\n"
    "\n"
    "      --no-mouse        leave the terminal's mouse reporting off\n"
    "      --view VIEW       start in VIEW, long (names) or columns, whatever was kept\n"
    "  info FILE...          what each FILE holds, as the information window shows it\n"
    "      --json            one JSON array, one object per FILE\n"
    "  convert FILE...       write each image in another copier layout, telling\n"
    "                        SOURCE -> TARGET for each copy\n"
    "  -t, --to LAYOUT       smc (Super Magicom, 512-byte header), mgd (Multi Game\n"
    "                        Doctor) or rom (Binary Image), the last two headerless;\n"
    "                        sfc: headerless, named NAME.SFC\n"
    "  -f, --force           replace a file that already has the target's name\n"
    "  -o, --output-dir DIR  write the copies into DIR instead of next to each FILE\n"
    "  -r, --recursive       a FILE that is a folder: every image under it\n"

    "  rename FILE...        rename each FILE the databases know to its matched name\n"
    "  -n, --dry-run         print what would be renamed and change nothing\n"
    "  patch IMAGE PATCH...  apply IPS, BPS or UPS patches in order, writing\n"
    "                        IMAGE's base name + \" (patched)\" + its extension\n"
    "      --headered        the IPS was made for an image with a copier header\n"
    "      --headerless      the IPS was made for an image without one\n"
    "  -f, --force           also: apply a BPS or UPS whose CRC-32s disagree\n"
    "  -o, --output OUT      the result's (or the made patch's) name\n"
    "      --make-bps, --make-ips  make a patch of ORIGINAL and MODIFIED instead\n"
    "      --dat PATH        match against PATH (a database, or a folder of them)\n"
    "                        instead of ~/.local/share/vornis/dat/ and the MAME lists\n"
    "      --no-dat          match against no database\n"
    "  -h, --help            this text\n"
    "  -V, --version         the program's version\n"
    "\n"
    "A FILE that is an archive (zip, 7z, tar, ...) stands for each image in it, and\n"
    "ARCHIVE#MEMBER for one of them; copies of members go next to the archive.\n"
    "\n"
    "Exit status: 0 when every FILE was handled, 1 when one was not (not an image,\n"
    "unreadable, not written, refused, not matched, a database unreadable), 2 for a\n"
    "usage error. See vornis(1).\n";

void Write(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

void PrintHelp() {
  Write(stdout, Synopsis);
  Write(stdout, Details);
}

void PrintUsageError(std::string_view message) {
  PrintError(message);
  Write(stderr, Synopsis);
}

void PrintFileError(std::string_view name, std::string_view reason) {
  PrintError(PrintableName(name) + ": " + std::string(reason));
}

void PrintDatabaseError(const DatabaseError& error) {
  std::string where = PrintableName(error.Path);
  if (error.Line > 0) where += ":" + std::to_string(error.Line);
  PrintError(where + ": " + PrintableName(error.Reason));
}

void PrintError(std::string_view message) {
  // In order with what went to standard output before it.
  std::fflush(stdout);
  std::string line = std::string(ProgramName) + ": " + std::string(message) + "\n";
  Write(stderr, line);
}

void BufferBulkOutput() {
  // The buffer lives as long as the stream; PrintError flushes it first, so what goes to
  // standard error stays in order with it.
  static char buffer[1 << 16];
  if (::isatty(STDOUT_FILENO) == 0) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

bool FinishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  if (errno != EPIPE) PrintError(std::string("write error: ") + std::strerror(errno));
  return false;
}

}  // namespace vornis
