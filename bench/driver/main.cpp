// The benchmark driver: runs every measurement beside its reference, prints the table and
// writes it to a file for docs/PERFORMANCE.md.
//
// Usage: vornis-bench --program P --floor F --timer T --converter C --data DIR --out FILE
//                     [--nnn PATH] [--tmpfs DIR] [--names-tmpfs DIR] [--hash-floor H --identify I]
//                     [--convert-floor B] [--patch-floor P] [--quick]
//                     [--only idle|keys|burst|dirs|names|sort|sort1m|convert|identify|
//                             convert-screen|convert-batch|patch]...

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bench/driver/sections.h"

namespace {

int Usage() {
  std::fputs(
      "usage: vornis-bench --program P --floor F --timer T --converter C --data DIR --out FILE\n"
      "                    [--nnn PATH] [--tmpfs DIR] [--names-tmpfs DIR]\n"
      "                    [--hash-floor H --identify I]\n"
      "                    [--convert-floor B] [--patch-floor P] [--quick]\n"
      "                    [--only idle|keys|burst|dirs|names|sort|sort1m|convert|identify|\n"
      "                            convert-screen|convert-batch|patch]...\n",
      stderr);
  return 2;
}

// The programs start in other directories, so every path is made absolute.
std::string Absolute(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string out = resolved;
  std::free(resolved);
  return out;
}

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

// The program keeps the view chosen in $XDG_STATE_HOME: the runs measured keep it in a folder
// of their own, never in the home of whoever runs the benchmarks.
struct OwnStateFolder {
  OwnStateFolder() {
    own = ::mkdtemp(path) != nullptr;
    ::setenv("XDG_STATE_HOME", own ? path : "/nonexistent/vornis-bench-state", 1);
  }
  ~OwnStateFolder() {
    std::error_code ec;
    if (own) std::filesystem::remove_all(path, ec);
  }
  char path[32] = "/tmp/vornis-bench-state-XXXXXX";
  bool own = false;
};

}  // namespace

int main(int argc, char** argv) {
  const OwnStateFolder stateFolder;
  vornis::bench::Config config;
  std::string out;
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--program")
      config.Program = value();
    else if (arg == "--floor")
      config.Floor = value();
    else if (arg == "--timer")
      config.TimerFloor = value();
    else if (arg == "--converter")
      config.Converter = value();
    else if (arg == "--hash-floor")
      config.HashFloor = value();
    else if (arg == "--convert-floor")
      config.ConvertFloor = value();
    else if (arg == "--patch-floor")
      config.PatchFloor = value();
    else if (arg == "--identify")
      config.Identify = value();
    else if (arg == "--nnn")
      config.Nnn = value();
    else if (arg == "--data")
      config.DataDir = value();
    else if (arg == "--tmpfs")
      config.TmpfsDir = value();
    else if (arg == "--names-tmpfs")
      config.NamesTmpfsDir = value();
    else if (arg == "--out")
      out = value();
    else if (arg == "--only")
      only.insert(value());
    else if (arg == "--quick")
      config.Quick = true;
    else
      return Usage();
  }
  if (config.Program.empty() || config.Floor.empty() || config.TimerFloor.empty() ||
      config.Converter.empty() || config.DataDir.empty() || out.empty())
    return Usage();
  if (config.NamesTmpfsDir.empty()) config.NamesTmpfsDir = config.TmpfsDir;
  for (std::string* path : {&config.Program, &config.Floor, &config.TimerFloor, &config.Converter,
                            &config.Nnn, &config.DataDir, &config.TmpfsDir, &config.NamesTmpfsDir,
                            &config.HashFloor, &config.Identify, &config.ConvertFloor,
                            &config.PatchFloor})
    if (!path->empty()) *path = Absolute(*path);
  for (const std::string* tool :
       {&config.Program, &config.Floor, &config.TimerFloor, &config.Converter}) {
    if (!IsExecutable(*tool)) {
      std::fprintf(stderr, "vornis-bench: %s is not an executable file\n", tool->c_str());
      return 1;
    }
  }
  if (!config.Nnn.empty() && !IsExecutable(config.Nnn)) config.Nnn.clear();

  vornis::bench::Report report;
  const auto wanted = [&](const char* name) { return only.empty() || only.count(name) > 0; };
  const auto run = [&](const char* name,
                       void (*section)(const vornis::bench::Config&, vornis::bench::Report&)) {
    if (!wanted(name)) return;
    std::fprintf(stderr, "vornis-bench: measuring %s ...\n", name);
    section(config, report);
  };
  run("dirs", vornis::bench::MeasureLargeDirectories);
  run("names", vornis::bench::MeasureRealisticNames);
  run("sort1m", vornis::bench::MeasureMillionSorts);
  run("convert", vornis::bench::MeasureConversion);
  // Parts of the conversion section alone, for a partial run: never in a full one.
  const auto part = [&](const char* name,
                        void (*section)(const vornis::bench::Config&, vornis::bench::Report&)) {
    if (only.count(name) > 0) run(name, section);
  };
  part("convert-screen", vornis::bench::MeasureConversionOnScreen);
  part("convert-batch", vornis::bench::MeasureConversionBatchAlone);
  if (!config.HashFloor.empty() && !config.Identify.empty())
    run("identify", vornis::bench::MeasureIdentification);
  run("patch", vornis::bench::MeasurePatching);
  run("burst", vornis::bench::MeasureKeyBurst);
  run("idle", vornis::bench::MeasureIdle);
  run("keys", vornis::bench::MeasureKeyLatency);
  run("sort", vornis::bench::MeasureSortAndMoves);

  const std::string table = report.Markdown();
  std::fputs(table.c_str(), stdout);
  std::ofstream file(out);
  file << table;
  if (!file.flush()) {
    std::fprintf(stderr, "vornis-bench: cannot write %s\n", out.c_str());
    return 1;
  }
  std::fprintf(stderr, "vornis-bench: %d goal(s) missed\n", report.Missed());
  return 0;
}
