// One conversion through the converter's engine, without a screen: what the copy costs without
// a terminal. The driver times the whole process and reads
// its peak memory, as it does for cp.
//
// Usage: vornis-bench-convert DIR NAME TO   (TO: smc, mgd or rom; the source layout is probed)

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "cart/cart_info.h"
#include "cart/probe.h"
#include "common/file_error.h"
#include "convert/convert_image.h"

namespace {

class NoProgress final : public vornis::ConvertProgress {
 public:
  void Mark(int) override {}
  bool ShowsCells() const override { return false; }
};

vornis::ImageFormat FormatNamed(const std::string& name) {
  if (name == "smc") return vornis::FormatSuperMagicom;
  if (name == "mgd") return vornis::FormatMultiGameDoctor;
  if (name == "rom") return vornis::FormatBinaryImage;
  return vornis::FormatNotAnImage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: vornis-bench-convert DIR NAME smc|mgd|rom\n", stderr);
    return 2;
  }
  const std::string name = argv[2];
  const vornis::ImageFormat to = FormatNamed(argv[3]);
  if (to == vornis::FormatNotAnImage) {
    std::fprintf(stderr, "vornis-bench-convert: unknown layout \"%s\"\n", argv[3]);
    return 2;
  }
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "vornis-bench-convert: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    std::fprintf(stderr, "vornis-bench-convert: %s: %s\n", name.c_str(), std::strerror(errno));
    return 1;
  }
  vornis::FileEntry entry;
  entry.Name = name;
  entry.Attr = vornis::AttrArchive;
  entry.Size = st.st_size;
  const vornis::ProbeResult probe = vornis::ProbeImage(entry);
  if (!probe.IsImage()) {
    std::fprintf(stderr, "vornis-bench-convert: %s is not an image\n", name.c_str());
    return 1;
  }
  if (probe.Info.Format == to) {
    std::fprintf(stderr, "vornis-bench-convert: %s is already in that layout\n", name.c_str());
    return 1;
  }
  NoProgress progress;
  const vornis::ConvertResult r = vornis::ConvertImage(
      vornis::ConvertRequest{name, probe.Info.Format, to, probe.Info.Identity}, progress);
  switch (r.Outcome) {
    case vornis::ConvertOutcome::Written:
      return 0;
    case vornis::ConvertOutcome::FileError:
      std::fputs(
          vornis::FormatRuntimeError(r.DosError, vornis::CallSite{vornis::SiteConverter, r.Site})
              .c_str(),
          stderr);
      return r.DosError;
    default:
      std::fprintf(stderr, "vornis-bench-convert: %s: refused\n", name.c_str());
      return 1;
  }
}
