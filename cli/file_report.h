#pragma once
// One file named on the command line, probed: what both forms of `info` print of it.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cli/image_facts.h"
#include "common/file_entry.h"
#include "db/database_set.h"
#include "db/match.h"

namespace vornis {

// How far a file got.
enum class FileKind { Unreadable, NotAnImage, Image };

struct FileReport {
  std::string Given;   // the name as the user gave it
  FileEntry Entry;     // what the probe was handed
  bool Known = false;  // the file could be looked at: Entry.Size is its size
  FileKind Kind = FileKind::Unreadable;
  // For an image, what the probe read and the facts beyond it.
  CartInfoRecord Info;
  ImageFacts Facts;
  std::string Error;  // why the file was not handled, in words; empty for an image
  // For an image, when databases were asked: whether any could be read, and the match.
  bool DatabasesRead = false;
  std::optional<DatabaseMatch> Match;
  // A member that is not an image, beside one that is in the same archive: reported, but
  // neither an error nor a failure.
  bool Tolerated = false;
  // A file the probe takes for no image, hashed whole all the same because the databases hold
  // an entry it could be (a prototype of an odd size, chip firmware): Facts.Hashes and Match
  // are its own.
  bool Hashed = false;
  // Whether the file was told: an image, or a file that is none but matched an entry.
  bool Identified() const { return Kind == FileKind::Image || (Hashed && Match.has_value()); }
  // A member of a zip with a TorrentZip comment: whether the comment holds.
  std::optional<bool> TorrentZip;
};

// Looks at the file, probes it and, for an image, reads its facts and, with databases, matches
// it (reading them the first time one is needed). A file that is not an image is reported as
// such in Error, as is one that cannot be read, with the system's words.
FileReport ReportOn(const std::string& given, DatabaseSet* databases = nullptr);

// Asked when a file's bytes show that it may be an archive (archive/archive_signature.h), with
// the file's size: the reports the archive stands for, or nothing when it is no archive after
// all, and the file is reported as itself.
using ArchiveLook = std::function<std::optional<std::vector<FileReport>>(std::int64_t size)>;

// ReportOn, for a name that stat has already looked at (named: what it found; null: looked at
// here). Only a regular file is opened, once, and read through one descriptor and one bounded
// buffer in one pass that feeds the probe, the hashes, the checksum and, with look, the
// archive test; look is asked at most once.
std::vector<FileReport> ReportOnFile(const std::string& given, const struct stat* named,
                                     DatabaseSet* databases, const ArchiveLook& look);

}  // namespace vornis
