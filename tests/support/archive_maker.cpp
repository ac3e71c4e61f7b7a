#include "tests/support/archive_maker.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <memory>

namespace vornis::test {
namespace {

struct WriterFree {
  void operator()(struct archive* a) const { archive_write_free(a); }
};

bool SetKind(struct archive* a, ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Zip:
      // The fastest deflate: a bomb of gigabytes is made in a few seconds.
      return archive_write_set_format_zip(a) == ARCHIVE_OK &&
             archive_write_set_options(a, "zip:compression-level=1") == ARCHIVE_OK;
    case ArchiveKind::ZipStored:
      return archive_write_set_format_zip(a) == ARCHIVE_OK &&
             archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK;
    case ArchiveKind::SevenZip:
      return archive_write_set_format_7zip(a) == ARCHIVE_OK;
    case ArchiveKind::Tar:
      return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK;
    case ArchiveKind::TarGz:
      return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
             archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveKind::Gzip:
      return archive_write_set_format_raw(a) == ARCHIVE_OK &&
             archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveKind::Bzip2:
      return archive_write_set_format_raw(a) == ARCHIVE_OK &&
             archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
    case ArchiveKind::TarV7:
      return archive_write_set_format_v7tar(a) == ARCHIVE_OK;
    case ArchiveKind::TarGnu:
      return archive_write_set_format_gnutar(a) == ARCHIVE_OK;
    case ArchiveKind::Ar:
      return archive_write_set_format_ar_svr4(a) == ARCHIVE_OK;
    case ArchiveKind::Iso9660:
      return archive_write_set_format_iso9660(a) == ARCHIVE_OK;
    case ArchiveKind::TarBzip2:
      return archive_write_set_format_ustar(a) == ARCHIVE_OK &&
             archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
    case ArchiveKind::TarXz:
      return archive_write_set_format_ustar(a) == ARCHIVE_OK &&
             archive_write_add_filter_xz(a) == ARCHIVE_OK;
    case ArchiveKind::TarZstd:
      return archive_write_set_format_ustar(a) == ARCHIVE_OK &&
             archive_write_add_filter_zstd(a) == ARCHIVE_OK;
    case ArchiveKind::TarLz4:
      return archive_write_set_format_ustar(a) == ARCHIVE_OK &&
             archive_write_add_filter_lz4(a) == ARCHIVE_OK;
  }
  return false;
}

bool WriteItem(struct archive* a, const ArchiveItem& item) {
  std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                             archive_entry_free);
  archive_entry_set_pathname(e.get(), item.Path.c_str());
  archive_entry_set_filetype(e.get(), item.Directory ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(e.get(), item.Directory ? 0755 : 0644);
  archive_entry_set_mtime(e.get(), item.Time, 0);
  const std::int64_t size = item.Directory   ? 0
                            : item.Zeros > 0 ? item.Zeros
                                             : static_cast<std::int64_t>(item.Data.size());
  archive_entry_set_size(e.get(), size);
  if (archive_write_header(a, e.get()) != ARCHIVE_OK) return false;
  if (item.Zeros > 0) {
    const std::vector<char> zeros(1 << 20);
    for (std::int64_t left = item.Zeros; left > 0;) {
      const auto n = static_cast<std::size_t>(
          std::min<std::int64_t>(left, static_cast<std::int64_t>(zeros.size())));
      if (archive_write_data(a, zeros.data(), n) != static_cast<la_ssize_t>(n)) return false;
      left -= static_cast<std::int64_t>(n);
    }
  } else if (!item.Data.empty() && archive_write_data(a, item.Data.data(), item.Data.size()) !=
                                       static_cast<la_ssize_t>(item.Data.size())) {
    return false;
  }
  return true;
}

bool Make(const std::string& path, ArchiveKind kind, const std::vector<ArchiveItem>& items,
          const std::string& passphrase) {
  std::unique_ptr<struct archive, WriterFree> a(archive_write_new());
  if (!SetKind(a.get(), kind)) return false;
  if (!passphrase.empty() &&
      (archive_write_set_options(a.get(), "zip:encryption=zipcrypt") != ARCHIVE_OK ||
       archive_write_set_passphrase(a.get(), passphrase.c_str()) != ARCHIVE_OK))
    return false;
  if (archive_write_open_filename(a.get(), path.c_str()) != ARCHIVE_OK) return false;
  for (const ArchiveItem& item : items)
    if (!WriteItem(a.get(), item)) return false;
  return archive_write_close(a.get()) == ARCHIVE_OK;
}

}  // namespace

bool MakeArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchiveItem>& items,
                 const std::string& passphrase, NameText text) {
  // Names go in as the bytes they are, whatever the test's locale: in "C" the writer takes them
  // as bytes, in "C.UTF-8" as UTF-8 text.
  const locale_t names = ::newlocale(LC_ALL_MASK, text == NameText::AsUtf8 ? "C.UTF-8" : "C",
                                     static_cast<locale_t>(0));
  if (names == static_cast<locale_t>(0)) return false;
  const locale_t before = ::uselocale(names);
  const bool made = Make(path, kind, items, passphrase);
  ::uselocale(before);
  ::freelocale(names);
  return made;
}

}  // namespace vornis::test
