#pragma once
// The image probe: decides whether a directory entry is a cartridge image, in which copier
// layout, and reads its cartridge header. It hands back what it found as a value and keeps
// nothing: the caller stores the record where its screens read it, and decides what a file
// error means (the screens end the program with the file-error rule, the command line reports
// it and goes on).

#include <sys/stat.h>

#include <cstdint>

#include "cart/cart_info.h"
#include "cart/maker_table.h"
#include "common/file_entry.h"

namespace vornis {

enum class ProbeOutcome : std::uint8_t {
  Image,       // read as an image: every field of Info is set
  NotAnImage,  // not a regular file, too short, a size no image has, or no image inside
  FileError,   // the file could not be read: Errno at Site
};

struct ProbeResult {
  ProbeOutcome Outcome = ProbeOutcome::NotAnImage;
  // Image: what the file holds. Otherwise only Format (FormatNotAnImage) and FormatName
  // ("Not an image") mean anything; the other fields are a fresh record's.
  CartInfoRecord Info;
  int Errno = 0;           // FileError only: the system's error
  std::uint16_t Site = 0;  // FileError only: the call site, the OOOO of the report (SiteProbe)

  bool IsImage() const { return Outcome == ProbeOutcome::Image; }
  // Stores the result in a record kept from probe to probe, as the screens keep theirs: an
  // image overwrites it whole, anything else sets only FormatName and Format and leaves the
  // last image's other fields as they were.
  void StoreIn(CartInfoRecord& kept) const;
};

// An entry that is not a regular file, or a file too short to hold the cartridge header, is
// not an image, and neither is anything the probe need not open (the parent entry, the empty
// directory's placeholder, a size that is not whole 512-byte units).
ProbeResult ProbeImage(FileEntry entry);

// The same for a regular file already open (st its fstat), read only through fd, at positions:
// the file the caller opened and will go on using is the one judged.
ProbeResult ProbeOpenFile(int fd, const struct stat& st);

}  // namespace vornis
