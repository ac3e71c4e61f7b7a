#include "bench/driver/convert_cases.h"

#include <sys/stat.h>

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
  // The command line answers --version without a terminal; a program without one would try to
  // start its screen, and is stopped after a few seconds.
  const std::string version = FirstLineOf({config.Program, "--version"});
  if (version.rfind("vornis ", 0) == 0) return {true, "vornis convert"};
  return {false, "the converter alone, no command line yet"};
}

RunResult RunConversion(const Config& config, const Converter& converter, const std::string& dir,
                        const Case& c) {
  if (converter.CommandLine)
    return RunCommand({config.Program, "convert", "--to", c.To, "--force", c.Source}, dir, true);
  return RunCommand({config.Converter, dir, c.Source, c.To}, dir, true);
}

}  // namespace vornis::bench
