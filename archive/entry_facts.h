#pragma once
// What the archive states of one entry, as this library hands it on.

#include <locale.h>

#include <string>

struct archive_entry;

namespace vornis {

// Names are handed on as the archive stores them. libarchive converts a name to the current
// locale's character set where the archive states its own (UTF-8 in a zip, UTF-16 in 7z, UTF-8 in
// a pax record) and takes any other as its bytes; with UTF-8 as the character set ("C.UTF-8") the
// first is no conversion either, and names in other character sets pass through unchanged. The
// locale is switched for this thread only, and only while libarchive runs; where the C library
// has no "C.UTF-8" it is "C", and names libarchive cannot convert to ASCII come back empty.
class StoredNames {
 public:
  StoredNames() : before_(::uselocale(NamesLocale())) {}
  ~StoredNames() { ::uselocale(before_); }
  StoredNames(const StoredNames&) = delete;
  StoredNames& operator=(const StoredNames&) = delete;

 private:
  static locale_t NamesLocale();
  locale_t before_;
};

// The entry's path as stored: the bytes the archive holds, or, where the reader could only
// give it converted, its UTF-8 form.
std::string EntryPath(archive_entry* e);

}  // namespace vornis
