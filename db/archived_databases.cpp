/*
 * Unpacks each member of an archive into memory and hands its text to the caller's parser, which
 * decides whether it is a database. The archive is listed once, and every member is then opened
 * against that listing's identity. A member that fails is noted and the next one is tried, so one
 * bad member does not cost the others.
 */
#include "db/archived_databases.h"

#include <utility>

#include "archive/archive_listing.h"
#include "archive/member_name.h"
#include "archive/member_reader.h"

namespace vornis {
namespace {

// The member's bytes, read whole (it is at most MaxMemberSize); false with the reason.
bool ReadMember(const std::string& path, const ArchiveListing& listing, const ArchiveMember& m,
                std::string& text, std::string& error) {
  if (m.TooLarge()) {
    error = "too large for a database in an archive";
    return false;
  }
  MemberReader reader;
  if (!reader.Open(path, listing.Identity, m)) {
    error = reader.Error();
    return false;
  }
  text.resize(static_cast<std::size_t>(m.Size));
  std::size_t have = 0;
  // The listed size is only a first guess: a full buffer grows by 64 KiB, which also means Read is
  // never offered zero bytes, so a result of 0 can only be the end.
  for (;;) {
    if (have == text.size()) text.resize(have + (std::size_t{1} << 16));
    const long n =
        reader.Read(reinterpret_cast<std::uint8_t*>(text.data() + have), text.size() - have);
    if (n < 0) {
      error = reader.Error();
      return false;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  text.resize(have);
  return true;
}

}  // namespace

void ReadArchivedDatabases(const std::string& path, const ParseMember& parse,
                           std::vector<Database>& out, std::vector<DatabaseError>& errors) {
  const ArchiveListing listing = ListArchive(path);
  if (!listing.IsArchive) {
    errors.push_back(
        DatabaseError{path, 0, listing.Error.empty() ? "not a database" : listing.Error, false});
    return;
  }
  std::size_t found = 0, read = 0;
  // Kept apart from errors, which may already hold other files' faults, so that the test for an
  // empty list below speaks of this archive alone.
  std::vector<DatabaseError> faults;
  for (const ArchiveMember& m : listing.Members) {
    const std::string name = MemberName(path, m.Path);
    // Counts members tried, not databases found, and is tested before the read: exactly 256
    // members raise no fault.
    if (read == MaxArchivedDatabases) {
      faults.push_back(DatabaseError{path, 0,
                                     "holds more than " + std::to_string(MaxArchivedDatabases) +
                                         " files; the rest are not read",
                                     false});
      break;
    }
    ++read;
    std::string text, error;
    if (!ReadMember(path, listing, m, text, error)) {
      faults.push_back(DatabaseError{name, 0, std::move(error), false});
      continue;
    }
    DatabaseError fault;
    if (std::optional<Database> db = parse(std::move(text), name, fault)) {
      out.push_back(std::move(*db));
      ++found;
    } else if (!(fault.Note && fault.Reason.empty())) {
      faults.push_back(std::move(fault));
    }
  }
  if (!listing.Error.empty()) faults.push_back(DatabaseError{path, 0, listing.Error, false});
  if (found == 0 && faults.empty())
    faults.push_back(DatabaseError{path, 0, "an archive that holds no database", false});
  for (DatabaseError& fault : faults) errors.push_back(std::move(fault));
}

}  // namespace vornis
