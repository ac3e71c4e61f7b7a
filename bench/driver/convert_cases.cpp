#include "bench/driver/convert_cases.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/mkimage/image_builder.h"

namespace vornis::bench {

std::vector<Case> CasesOf(int miBytes) {
  const std::string n = std::to_string(miBytes);
  return {{miBytes, true, "h" + n + ".smc", "h" + n + ".mgd", "mgd"},
          {miBytes, false, "b" + n + ".mgd", "b" + n + ".smc", "smc"}};
}

std::string Describe(const Case& c) {
  const std::string size = c.MiBytes >= 1024 ? std::to_string(c.MiBytes / 1024) + " GiB"
                                             : std::to_string(c.MiBytes) + " MiB";
  return size + (c.Headered ? " headered to headerless" : " headerless to headered");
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
