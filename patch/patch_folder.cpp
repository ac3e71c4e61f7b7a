#include "patch/patch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"
#include "patch/patch_numbers.h"

namespace vornis {
namespace {

// A regular file of the folder (a link to one too, as the list shows it, where the link may
// be followed), opened without waiting on a FIFO; -1 for anything else.
int OpenRegular(int dir, const char* name, struct stat& st) {
  OpenedPath opened = OpenPath(name, OpenAs::Reading, dir);
  if (!opened.IsOpenForReading()) return -1;
  st = opened.Stat;
  return opened.Fd.Release();
}

template <typename F>
void EachFile(const std::string& dir, F each) {
  UniqueFd folder(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;
  const int listFd = ::dup(folder.Get());
  if (listFd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> list(::fdopendir(listFd), &::closedir);
  if (!list) {
    ::close(listFd);
    return;
  }
  while (const dirent* e = ::readdir(list.get())) {
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
    struct stat st {};
    UniqueFd fd(OpenRegular(folder.Get(), e->d_name, st));
    if (fd) each(std::string(e->d_name), fd.Get(), st);
  }
}

}  // namespace

ImageCrcs CrcsOf(const PlainImage& image) {
  ImageCrcs crcs;
  crcs.Plain = Crc32Of(image.Bytes);
  const std::vector<std::uint8_t> header =
      image.CopierHeader.empty() ? FreshCopierHeader(static_cast<std::int64_t>(image.Bytes.size()))
                                 : image.CopierHeader;
  crcs.Headered =
      Crc32Combine(Crc32Of(header), crcs.Plain, static_cast<std::int64_t>(image.Bytes.size()));
  return crcs;
}

std::vector<PatchFileEntry> PatchFilesIn(const std::string& dir, const ImageCrcs* image) {
  std::vector<PatchFileEntry> found;
  EachFile(dir, [&](const std::string& name, int fd, const struct stat& st) {
    std::uint8_t head[5] = {};
    if (st.st_size < 8 || st.st_size > MaxPatchSize) return;
    if (ReadAt(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return;
    PatchFileEntry entry;
    entry.Name = name;
    entry.Kind = PatchKindOf(head);
    if (entry.Kind == PatchKind::Unknown) return;
    if (entry.Kind == PatchKind::Bps || entry.Kind == PatchKind::Ups) {
      std::uint8_t footer[12];
      if (st.st_size >= 12 + 4 && ReadAt(fd, footer, sizeof footer, st.st_size - 12) ==
                                      static_cast<ssize_t>(sizeof footer)) {
        entry.StatesSource = true;
        entry.SourceCrc = LittleEndian32(footer, 0);
        entry.ForThisImage = image != nullptr && (entry.SourceCrc == image->Plain ||
                                                  entry.SourceCrc == image->Headered);
      }
    }
    found.push_back(std::move(entry));
  });
  std::sort(found.begin(), found.end(), [](const PatchFileEntry& a, const PatchFileEntry& b) {
    if (a.ForThisImage != b.ForThisImage) return a.ForThisImage;
    return a.Name < b.Name;
  });
  return found;
}

std::vector<std::string> ImagesForPatch(const std::string& dir, const PatchSummary& patch) {
  std::vector<std::string> found;
  if (!patch.StatesSource) return found;
  const std::int64_t size = patch.SourceSize;
  EachFile(dir, [&](const std::string& name, int fd, const struct stat& st) {
    // A file of the source's size, or of the size the source has with a copier header more or
    // less: only those can hash to its CRC-32.
    if (st.st_size != size && st.st_size != size + PatchCopierHeaderSize &&
        st.st_size != size - PatchCopierHeaderSize)
      return;
    if (st.st_size > MaxPatchTarget + PatchCopierHeaderSize || st.st_size <= 0) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    if (ReadAt(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return;
    const std::optional<CartInfoRecord> probed = ProbeBytes(bytes);
    const ImageCrcs crcs = CrcsOf(PlainImageOf(std::move(bytes), probed ? &*probed : nullptr));
    if (crcs.Plain == patch.SourceCrc)
      found.push_back(name);
    else if (crcs.Headered == patch.SourceCrc)
      found.push_back(name + " (with a copier header)");
  });
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vornis
