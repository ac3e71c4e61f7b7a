#pragma once
// An archive as the browser lists it: its members in folders made from their paths, with the
// sizes and dates the archive states. A path's empty, "." and ".." parts are left out of the
// folders (a member stored as "../../x.sfc" is listed at the top as x.sfc); the member keeps
// its path as stored.

#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive_listing.h"
#include "browser/entry_source.h"

namespace vornis {

class ArchiveSource : public EntrySource {
 public:
  ArchiveSource(std::string path, ArchiveListing listing);

  EntryTable List(const std::string& folder) override;
  std::string Fault() const override { return listing_.Error; }

  // The member listed as name in folder (the first of that name), or null for a folder or
  // the way back up.
  const ArchiveMember* Find(const std::string& folder, const std::string& name) const;
  const std::string& Path() const { return path_; }
  const ArchiveListing& Listing() const { return listing_; }

 private:
  std::string path_;  // the archive, as the current directory names it
  ArchiveListing listing_;
  std::vector<std::string> shown_;    // each member's path as listed: "a/b/x.sfc"
  std::vector<std::uint32_t> times_;  // each member's DOS date and time
};

// The opener the browser is given: a regular file whose content is an archive of a format the
// program reads opens as an ArchiveSource.
std::shared_ptr<EntrySource> OpenArchive(const FileEntry& entry);

}  // namespace vornis
