#include "archive/archive_handle.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/entry_facts.h"

namespace vornis {
namespace {

constexpr std::size_t ReadBlockSize = 1 << 16;

// The archive formats read. Each has a signature of several bytes; cpio (two bytes), lha and
// mtree (which names files on this machine to be read as members) are left out.
using SupportFunction = int (*)(struct archive*);
constexpr SupportFunction Formats[] = {
    archive_read_support_format_zip,     archive_read_support_format_7zip,
    archive_read_support_format_tar,     archive_read_support_format_rar,
    archive_read_support_format_rar5,    archive_read_support_format_cab,
    archive_read_support_format_iso9660, archive_read_support_format_xar,
    archive_read_support_format_ar,
};
constexpr SupportFunction Filters[] = {
    archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
    archive_read_support_filter_xz,   archive_read_support_filter_zstd,
    archive_read_support_filter_lz4,
};
constexpr std::size_t FilterCount = sizeof Filters / sizeof Filters[0];

// A filter libarchive cannot run itself would run an outside program: those are never used.
// Asked once, on a reader that is thrown away.
const bool* BuiltInFilters() {
  static bool builtIn[FilterCount];
  static const bool asked = [] {
    for (std::size_t i = 0; i < FilterCount; ++i) {
      struct archive* a = archive_read_new();
      builtIn[i] = Filters[i](a) == ARCHIVE_OK;
      archive_read_free(a);
    }
    return true;
  }();
  (void)asked;
  return builtIn;
}

la_ssize_t ReadBlock(struct archive*, void* data, const void** out) {
  auto* io = static_cast<ArchiveHandle::Io*>(data);
  for (;;) {
    const ssize_t n = ::read(io->Fd, io->Buffer.get(), ReadBlockSize);
    if (n < 0 && errno == EINTR) continue;
    *out = io->Buffer.get();
    return n;
  }
}

la_int64_t SeekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  return ::lseek(static_cast<ArchiveHandle::Io*>(data)->Fd, static_cast<off_t>(offset), whence);
}

la_int64_t SkipBy(struct archive*, void* data, la_int64_t request) {
  // Zero tells the reader to read through instead.
  if (::lseek(static_cast<ArchiveHandle::Io*>(data)->Fd, static_cast<off_t>(request), SEEK_CUR) < 0)
    return 0;
  return request;
}

}  // namespace

ArchiveHandle::~ArchiveHandle() {
  if (a_ != nullptr) archive_read_free(a_);
  if (io_.Fd >= 0) ::close(io_.Fd);  // read only: nothing to lose
}

bool ArchiveHandle::Start(bool raw) {
  if (a_ != nullptr) archive_read_free(a_);
  a_ = archive_read_new();
  if (::lseek(io_.Fd, 0, SEEK_SET) != 0) return false;
  if (raw) {
    archive_read_support_format_raw(a_);
  } else {
    for (const SupportFunction f : Formats) f(a_);
  }
  const bool* builtIn = BuiltInFilters();
  for (std::size_t i = 0; i < FilterCount; ++i)
    if (builtIn[i]) Filters[i](a_);
  archive_read_set_callback_data(a_, &io_);
  archive_read_set_read_callback(a_, ReadBlock);
  archive_read_set_seek_callback(a_, SeekTo);
  archive_read_set_skip_callback(a_, SkipBy);
  if (archive_read_open1(a_) != ARCHIVE_OK) return false;
  // Raw reading takes any bytes at all: only a compressed stream of one file counts.
  return !raw || archive_filter_count(a_) > 1;
}

std::unique_ptr<ArchiveHandle> ArchiveHandle::Open(const std::string& path, std::string& error) {
  const StoredNames names;
  error.clear();
  std::unique_ptr<ArchiveHandle> h(new ArchiveHandle);
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(named.st_mode)) return nullptr;
  do {
    h->io_.Fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (h->io_.Fd < 0 && errno == EINTR);
  if (h->io_.Fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat opened {};
  if (::fstat(h->io_.Fd, &opened) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(opened.st_mode)) return nullptr;
  h->identity_ = IdentityOf(opened);
  h->io_.Buffer = std::make_unique<unsigned char[]>(ReadBlockSize);
  if (h->Start(false) || h->Start(true)) return h;
  return nullptr;
}

archive_entry* ArchiveHandle::Next() {
  const StoredNames names;
  archive_entry* entry = nullptr;
  const int r = archive_read_next_header(a_, &entry);
  if (r == ARCHIVE_OK || r == ARCHIVE_WARN) return entry;
  atEnd_ = r == ARCHIVE_EOF;
  return nullptr;
}

long ArchiveHandle::Read(void* buf, std::size_t n) {
  const StoredNames names;
  return static_cast<long>(archive_read_data(a_, buf, n));
}

std::string ArchiveHandle::Fault() const {
  const char* text = a_ != nullptr ? archive_error_string(a_) : nullptr;
  if (text == nullptr || *text == '\0') return "damaged archive";
  return "damaged archive (" + PrintableFault(text) + ")";
}

}  // namespace vornis
