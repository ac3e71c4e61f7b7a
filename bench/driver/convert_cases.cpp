#include "bench/driver/convert_cases.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/mkimage/image_builder.h"

namespace vornis::bench {

std::vector<Case> CasesOf(int miBytes) {
  const std::string n = std::to_string(miBytes);
  return {{miBytes, true, "h" + n + ".smc", "h" + n + ".mgd", "mgd"},
          {miBytes, false, "b" + n + ".mgd", "b" + n + ".smc", "smc"},
          {miBytes, false, "b" + n + ".mgd", "b" + n + ".rom", "rom", true}};
}

std::string SizeLabel(int miBytes) {
  return miBytes >= 1024 ? std::to_string(miBytes / 1024) + " GiB"
                         : std::to_string(miBytes) + " MiB";
}

std::string Describe(const Case& c) {
  const char* way = c.KeepsLayout ? " headerless to headerless (layout kept)"
                    : c.Headered  ? " headered to headerless"
                                  : " headerless to headered";
  return SizeLabel(c.MiBytes) + way;
}

std::string CmpSkip(const Case& c) {
  return c.KeepsLayout ? "0:0" : c.Headered ? "512:0" : "0:512";
}

bool DropCaches(std::string& why) {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ::write(fd, "3\n", 2) != 2) {
    why = std::string("cannot drop the page cache (") + std::strerror(errno) + "; needs root)";
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

bool MakeImage(const std::string& path, const Case& c) {
  const mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(c.MiBytes * 8, c.Headered);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size == recipe.Size) return true;
  return mkimage::WriteImage(path, recipe);
}

Converter FindConverter(const Config& config) {
  // Tried on a small image: the command line's conversion must write its file and exit 0.
  const std::string dir = config.DataDir + "/convert-try";
  ::mkdir(dir.c_str(), 0755);
  const Case c{1, true, "try.smc", "try.mgd", "mgd"};
  ::unlink((dir + "/" + c.Target).c_str());
  bool works = mkimage::WriteImage(dir + "/" + c.Source, mkimage::ImageOfMbit(8, true));
  struct stat st {};
  works = works && RunCommand({config.Program, "convert", "--to", c.To, c.Source}, dir, true).Ok &&
          ::stat((dir + "/" + c.Target).c_str(), &st) == 0;
  ::unlink((dir + "/" + c.Target).c_str());
  ::unlink((dir + "/" + c.Source).c_str());
  ::rmdir(dir.c_str());
  if (works) return {true, "vornis convert"};
  return {false, "the converter alone: vornis convert did not convert"};
}

RunResult RunConversion(const Config& config, const Converter& converter, const std::string& dir,
                        const Case& c) {
  if (converter.CommandLine)
    return RunCommand({config.Program, "convert", "--to", c.To, "--force", c.Source}, dir, true);
  return RunCommand({config.Converter, dir, c.Source, c.To}, dir, true);
}

}  // namespace vornis::bench
