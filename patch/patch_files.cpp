#include "patch/patch_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"
#include "convert/safe_writer.h"
#include "patch/large_buffer.h"

namespace vornis {

std::string PatchedName(const std::string& image) {
  const std::size_t slash = image.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = image.rfind('.');
  if (dot == std::string::npos || dot <= start) dot = image.size();
  return image.substr(0, dot) + " (patched)" + image.substr(dot);
}

ReadWhole ReadWholeFile(const std::string& path, std::int64_t limit) {
  ReadWhole read;
  OpenedPath opened = OpenPath(path, OpenAs::Reading);
  if (!opened) {
    read.Error = OpenErrorText(opened);
    return read;
  }
  const struct stat& st = opened.Stat;
  if (S_ISDIR(st.st_mode)) {
    read.Error = "a folder";
    return read;
  }
  if (!opened.IsOpenForReading()) {
    read.Error = "not a regular file";
    return read;
  }
  if (st.st_size > limit) {
    read.Error = "larger than " + std::to_string(limit >> 20) + " MiB";
    return read;
  }
  const UniqueFd fd = std::move(opened.Fd);
  read.Identity = IdentityOf(st);
  ReserveLarge(read.Bytes, static_cast<std::size_t>(st.st_size));
  read.Bytes.resize(static_cast<std::size_t>(st.st_size));
  const ssize_t got = ReadAt(fd.Get(), read.Bytes.data(), read.Bytes.size(), 0);
  if (got < 0) {
    read.Error = std::strerror(errno);
  } else if (static_cast<std::size_t>(got) != read.Bytes.size()) {
    read.Error = "changed while it was read";
  }
  if (!read.Error.empty()) read.Bytes.clear();
  return read;
}

int WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replace,
                   mode_t mode) {
  return WriteWholeFile(path, bytes, {}, replace, mode);
}

int WriteWholeFile(const std::string& path, std::span<const std::uint8_t> first,
                   std::span<const std::uint8_t> second, bool replace, mode_t mode) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EISDIR;
  WriteDirectory folder;
  if (const int err = folder.Open(dir)) return err;
  TempFileWriter writer;
  if (const int err = writer.Create(mode, folder)) return err;
  for (const std::span<const std::uint8_t> piece : {first, second})
    if (!piece.empty())
      if (const int err = writer.WriteAll(piece.data(), piece.size())) return err;
  if (const int err = writer.Finish()) return err;
  return writer.Commit(name, replace);
}

}  // namespace vornis
