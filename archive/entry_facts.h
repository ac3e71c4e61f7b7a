#pragma once
// What the archive states of one entry, as this library hands it on.

#include <locale.h>

#include <string>

struct archive_entry;

namespace vornis {

// Names are handed on as the archive stores them: libarchive converts them to the current
// locale's character set, and in the C locale that is no conversion at all. The locale is
// switched for this thread only, and only while libarchive runs.
class StoredNames {
 public:
  StoredNames() : before_(::uselocale(CLocale())) {}
  ~StoredNames() { ::uselocale(before_); }
  StoredNames(const StoredNames&) = delete;
  StoredNames& operator=(const StoredNames&) = delete;

 private:
  static locale_t CLocale();
  locale_t before_;
};

// The entry's path as stored: the bytes the archive holds, or, where the reader could only
// give it converted, its UTF-8 form.
std::string EntryPath(archive_entry* e);

// A text from the archive library (it may quote the archive's bytes) as printable ASCII: every
// other byte becomes "?".
std::string PrintableFault(const char* text);

}  // namespace vornis
