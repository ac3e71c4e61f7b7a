#include "archive/archive_handle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "archive/archive_signature.h"
#include "archive/entry_facts.h"
#include "archive/libarchive_api.h"
#include "archive/printable_fault.h"
#include "archive/regular_file.h"

namespace vornis {
namespace {

constexpr std::size_t ReadBlockSize = 1 << 16;
constexpr std::size_t FirstReadSize = 1 << 12;

// The archive formats read. Each has a signature of several bytes; cpio (two bytes), lha,
// mtree (which names files on this machine to be read as members) and xar are left out.
using SupportFunction = int (*)(struct archive*);
std::vector<SupportFunction> Formats(const LibArchiveApi& api) {
  return {api.archive_read_support_format_zip,     api.archive_read_support_format_7zip,
          api.archive_read_support_format_tar,     api.archive_read_support_format_rar,
          api.archive_read_support_format_rar5,    api.archive_read_support_format_cab,
          api.archive_read_support_format_iso9660, api.archive_read_support_format_ar};
}

// The compressions read, those libarchive runs itself: one it cannot would run an outside
// program, and is never used. Asked once, on a reader that is thrown away.
const std::vector<SupportFunction>& Filters(const LibArchiveApi& api) {
  static const std::vector<SupportFunction> builtIn = [&api] {
    std::vector<SupportFunction> out;
    for (const SupportFunction f :
         {api.archive_read_support_filter_gzip, api.archive_read_support_filter_bzip2,
          api.archive_read_support_filter_xz, api.archive_read_support_filter_zstd,
          api.archive_read_support_filter_lz4}) {
      struct archive* a = api.archive_read_new();
      if (f(a) == ARCHIVE_OK) out.push_back(f);
      api.archive_read_free(a);
    }
    return out;
  }();
  return builtIn;
}

la_ssize_t ReadBlock(struct archive*, void* data, const void** out) {
  auto* io = static_cast<ArchiveHandle::Io*>(data);
  for (;;) {
    const ssize_t n = ::read(io->Fd, io->Buffer.get(), io->Want);
    if (n < 0 && errno == EINTR) continue;
    *out = io->Buffer.get();
    io->Want = std::min(ReadBlockSize, io->Want * 2);
    return n;
  }
}

la_int64_t SeekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* io = static_cast<ArchiveHandle::Io*>(data);
  io->Want = FirstReadSize;
  return ::lseek(io->Fd, static_cast<off_t>(offset), whence);
}

la_int64_t SkipBy(struct archive*, void* data, la_int64_t request) {
  // Zero tells the reader to read through instead.
  auto* io = static_cast<ArchiveHandle::Io*>(data);
  if (::lseek(io->Fd, static_cast<off_t>(request), SEEK_CUR) < 0) return 0;
  io->Want = FirstReadSize;
  return request;
}

}  // namespace

std::optional<std::string> UnsupportedMethod(const char* text) {
  // A zip's method, as libarchive words it: "Unsupported ZIP compression method (93: zstd)".
  constexpr std::string_view Zip = "Unsupported ZIP compression method (";
  const std::string_view t(text);
  if (t.starts_with(Zip)) {
    std::size_t end = Zip.size();
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    if (end > Zip.size())
      return "compression method " + std::string(t.substr(Zip.size(), end - Zip.size())) +
             " is not supported";
  }
  // A 7z coder the library lacks: "Unexpected codec ID: 4F71101" (the coder's id, in hex).
  for (const std::string_view codec : {"Unexpected codec ID: ", "Unknown codec ID: "}) {
    if (const std::size_t at = t.find(codec); at != std::string_view::npos) {
      std::size_t end = at + codec.size();
      while (end < t.size() && std::isxdigit(static_cast<unsigned char>(t[end])) != 0) ++end;
      if (end > at + codec.size())
        return "compression method 0x" +
               PrintableFault(
                   std::string(t.substr(at + codec.size(), end - at - codec.size())).c_str()) +
               " is not supported";
    }
  }
  // Any other format's words for a compression it cannot read.
  if (t.find("nsupported") != std::string_view::npos &&
      t.find("ompression") != std::string_view::npos)
    return "compression method not supported (" + PrintableFault(text) + ")";
  return std::nullopt;
}

ArchiveHandle::~ArchiveHandle() {
  if (a_ != nullptr) LibArchive()->archive_read_free(a_);
  if (io_.Fd >= 0) ::close(io_.Fd);  // read only: nothing to lose
}

bool ArchiveHandle::Start(bool raw) {
  const LibArchiveApi& api = *LibArchive();
  if (a_ != nullptr) api.archive_read_free(a_);
  a_ = api.archive_read_new();
  if (::lseek(io_.Fd, 0, SEEK_SET) != 0) return false;
  io_.Want = FirstReadSize;
  if (raw) {
    api.archive_read_support_format_raw(a_);
  } else {
    for (const SupportFunction f : Formats(api)) f(a_);
  }
  for (const SupportFunction f : Filters(api)) f(a_);
  api.archive_read_set_callback_data(a_, &io_);
  api.archive_read_set_read_callback(a_, ReadBlock);
  api.archive_read_set_seek_callback(a_, SeekTo);
  api.archive_read_set_skip_callback(a_, SkipBy);
  if (api.archive_read_open1(a_) != ARCHIVE_OK) return false;
  // Raw reading takes any bytes at all: only a compressed stream of one file counts.
  return !raw || api.archive_filter_count(a_) > 1;
}

ArchiveHandle::Opened ArchiveHandle::Open(const std::string& path) {
  Result<RegularFile, FileOpen> file = OpenRegularFile(path);
  if (!file)
    return Opened::Failure(file.What == FileOpen::Failed ? Opening::Failed : Opening::NotOne,
                           std::move(file.Error));
  return Open(std::move(file->Fd), file->Stat);
}

ArchiveHandle::Opened ArchiveHandle::Open(UniqueFd file, const struct stat& opened) {
  const StoredNames names;
  std::unique_ptr<ArchiveHandle> h(new ArchiveHandle);
  h->io_.Fd = file.Release();
  // Most files looked at are plain images: told by their bytes, they never start a reader.
  if (!MayBeArchive(h->io_.Fd, static_cast<std::int64_t>(opened.st_size)))
    return Opened::Failure(Opening::NotOne, {});
  if (LibArchive() == nullptr) return Opened::Failure(Opening::Failed, LibArchiveError());
  h->identity_ = IdentityOf(opened);
  h->io_.Buffer = std::make_unique<unsigned char[]>(ReadBlockSize);
  if (h->Start(false) || h->Start(true)) return Opened::Success(std::move(h));
  return Opened::Failure(Opening::NotOne, {});
}

archive_entry* ArchiveHandle::Next() {
  const StoredNames names;
  archive_entry* entry = nullptr;
  const int r = LibArchive()->archive_read_next_header(a_, &entry);
  entryOpen_ = r == ARCHIVE_OK || r == ARCHIVE_WARN;
  if (entryOpen_) return entry;
  atEnd_ = r == ARCHIVE_EOF;
  return nullptr;
}

long ArchiveHandle::Read(void* buf, std::size_t n) {
  const StoredNames names;
  return static_cast<long>(LibArchive()->archive_read_data(a_, buf, n));
}

bool ArchiveHandle::PassOverEntry() {
  if (!entryOpen_) return true;
  entryOpen_ = false;
  const int format = LibArchive()->archive_format(a_) & ARCHIVE_FORMAT_BASE_MASK;
  if (format != ARCHIVE_FORMAT_7ZIP && format != ARCHIVE_FORMAT_RAR &&
      format != ARCHIVE_FORMAT_RAR_V5 && format != ARCHIVE_FORMAT_CAB)
    return true;
  const StoredNames names;
  // Not io_.Buffer: the library may still be reading out of it.
  std::vector<unsigned char> scratch(ReadBlockSize);
  for (;;) {
    const la_ssize_t n = LibArchive()->archive_read_data(a_, scratch.data(), scratch.size());
    if (n == 0) return true;
    if (n < 0) return false;
  }
}

std::string ArchiveHandle::Fault() const {
  const char* text = a_ != nullptr ? LibArchive()->archive_error_string(a_) : nullptr;
  if (text == nullptr || *text == '\0') return "damaged archive";
  if (std::optional<std::string> method = UnsupportedMethod(text)) return *method;
  return "damaged archive (" + PrintableFault(text) + ")";
}

}  // namespace vornis
