#include "archive/entry_facts.h"

#include "archive/libarchive_api.h"

namespace vornis {

locale_t StoredNames::NamesLocale() {
  static const locale_t names = [] {
    const locale_t utf8 = ::newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return utf8 != static_cast<locale_t>(0)
               ? utf8
               : ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  }();
  return names;
}

std::string EntryPath(archive_entry* e) {
  const StoredNames names;
  if (const char* p = LibArchive()->archive_entry_pathname(e)) return p;
  if (const char* u = LibArchive()->archive_entry_pathname_utf8(e)) return u;
  return {};
}

}  // namespace vornis
