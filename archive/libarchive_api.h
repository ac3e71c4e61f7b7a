#pragma once
// libarchive, loaded the first time an archive is looked at rather than when the program
// starts: with what it needs in turn (an XML parser and its Unicode tables, about 45 MiB of
// address space and 3 ms of start-up) it would weigh on every run, most of which never open
// an archive. Only this library calls it, always through LibArchive().

#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace vornis {

#define VORNIS_LIBARCHIVE_FUNCTIONS(X)   \
  X(archive_read_new)                    \
  X(archive_read_free)                   \
  X(archive_read_support_format_zip)     \
  X(archive_read_support_format_7zip)    \
  X(archive_read_support_format_tar)     \
  X(archive_read_support_format_rar)     \
  X(archive_read_support_format_rar5)    \
  X(archive_read_support_format_cab)     \
  X(archive_read_support_format_iso9660) \
  X(archive_read_support_format_ar)      \
  X(archive_read_support_format_raw)     \
  X(archive_read_support_filter_gzip)    \
  X(archive_read_support_filter_bzip2)   \
  X(archive_read_support_filter_xz)      \
  X(archive_read_support_filter_zstd)    \
  X(archive_read_support_filter_lz4)     \
  X(archive_read_set_callback_data)      \
  X(archive_read_set_read_callback)      \
  X(archive_read_set_seek_callback)      \
  X(archive_read_set_skip_callback)      \
  X(archive_read_open1)                  \
  X(archive_filter_count)                \
  X(archive_format)                      \
  X(archive_read_next_header)            \
  X(archive_read_data)                   \
  X(archive_error_string)                \
  X(archive_entry_pathname)              \
  X(archive_entry_pathname_utf8)         \
  X(archive_entry_filetype)              \
  X(archive_entry_mtime)                 \
  X(archive_entry_is_encrypted)          \
  X(archive_entry_size_is_set)           \
  X(archive_entry_size)

struct LibArchiveApi {
#define VORNIS_LIBARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  VORNIS_LIBARCHIVE_FUNCTIONS(VORNIS_LIBARCHIVE_POINTER)
#undef VORNIS_LIBARCHIVE_POINTER
};

// The library's functions, or null when it cannot be loaded; then LibArchiveError says why.
const LibArchiveApi* LibArchive();
const std::string& LibArchiveError();

}  // namespace vornis
