// One conversion through the converter itself, with a console that shows nothing and reads no
// keys: what the copy costs without a terminal. The driver times the whole process and reads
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
#include "convert/convert_image.h"
#include "ui/console.h"
#include "ui/toolkit.h"

namespace {

class NullConsole final : public vornis::Console {
 public:
  void Present(const vornis::Screen&) override {}
  bool WaitForKey(int) override { return false; }
  vornis::KeyCode TakeKey() override { return vornis::KeyNone; }
  void FlushInput() override {}
  bool CanShowColour() const override { return true; }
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
  NullConsole console;
  vornis::Toolkit toolkit(console);

  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    std::fprintf(stderr, "vornis-bench-convert: %s: %s\n", name.c_str(), std::strerror(errno));
    return 1;
  }
  vornis::FileEntry entry;
  entry.Name = name;
  entry.Attr = vornis::AttrArchive;
  entry.Size = st.st_size;
  if (!vornis::ProbeImage(entry)) {
    std::fprintf(stderr, "vornis-bench-convert: %s is not an image\n", name.c_str());
    return 1;
  }
  if (vornis::CartInfo.Format == to) {
    std::fprintf(stderr, "vornis-bench-convert: %s is already in that layout\n", name.c_str());
    return 1;
  }
  vornis::ConvertImage(name, vornis::CartInfo.Format, to);
  return 0;
}
