#include "db/read_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/path_open.h"
#include "common/read_at.h"
#include "db/archived_databases.h"
#include "db/clrmamepro_text.h"
#include "db/parse_arena.h"
#include "db/xml_databases.h"

namespace vornis {
namespace {

bool Fail(DatabaseError& error, std::string reason) {
  error.Line = 0;
  error.Reason = std::move(reason);
  return false;
}

// The file's bytes, in one read, into memory the XML parse may change in place.
class FileText {
 public:
  char* Data() { return data_ != nullptr ? data_ : owned_.data(); }
  std::size_t Size() const { return size_; }

  // Memory for size bytes and a terminator: a large-page arena where the system gives one.
  char* Room(std::size_t size) {
    size_ = size;
    data_ = static_cast<char*>(arena_.emplace(size + 1, size + 1).Allocate(size + 1));
    if (data_ == nullptr) owned_.resize(size);
    return Data();
  }
  void Cut(std::size_t size) {
    size_ = size;
    if (data_ == nullptr) owned_.resize(size);
  }

 private:
  std::optional<ParseArena> arena_;
  char* data_ = nullptr;
  std::string owned_;
  std::size_t size_ = 0;
};

// Refuses what is no regular file, or one too large to read whole: false with the reason.
bool Readable(const struct stat& st, DatabaseError& error) {
  if (S_ISDIR(st.st_mode)) return Fail(error, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return Fail(error, "not a regular file");
  if (st.st_size > MaxDatabaseBytes) return Fail(error, "too large for a database");
  return true;
}

// The archives a DAT is downloaded in, told by their first bytes: zip, gzip, 7z, xz, bzip2 and
// zstd. Such a file is read through the archive reader, member by member.
bool LooksArchived(std::string_view start) {
  static constexpr std::string_view Signatures[] = {{"PK\x03\x04", 4},
                                                    {"PK\x05\x06", 4},
                                                    {"\x1F\x8B", 2},
                                                    {"7z\xBC\xAF\x27\x1C", 6},
                                                    {"\xFD"
                                                     "7zXZ",
                                                     5},
                                                    {"BZh", 3},
                                                    {"\x28\xB5\x2F\xFD", 4}};
  for (const std::string_view sig : Signatures)
    if (start.starts_with(sig)) return true;
  return false;
}

// Whether the file at path (looked at by the caller) is archived: its first bytes are read.
bool ReadWhole(const std::string& path, FileText& text, DatabaseError& error, bool& archived) {
  // Every link on the way judged (OpenPath), and only a regular file opened: opening and
  // closing a FIFO kills the process writing into it, and opening a device may act on it.
  const OpenedPath file = OpenPath(path, OpenAs::Reading);
  if (!file) return Fail(error, OpenErrorText(file));
  const int fd = file.Fd.Get();
  const struct stat& st = file.Stat;
  bool ok = false;
  char magic[6] = {};
  ssize_t got = 0;
  if (!Readable(st, error)) {
  } else if ((got = ReadAt(fd, reinterpret_cast<std::uint8_t*>(magic), sizeof magic, 0)) < 0) {
    Fail(error, std::strerror(errno));
  } else if (LooksArchived(std::string_view(magic, static_cast<std::size_t>(got)))) {
    archived = true;
    ok = true;
  } else {
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    const ssize_t n = ReadAt(fd, reinterpret_cast<std::uint8_t*>(text.Room(size)), size, 0);
    if (n < 0) {
      Fail(error, std::strerror(errno));
    } else {
      text.Cut(static_cast<std::size_t>(n));  // cut short while it was read: what is there
      ok = true;
    }
  }
  return ok;  // read only: closing loses nothing
}

std::string_view AfterBlanks(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
    text.remove_prefix(1);
  return text;
}

// Memory is bounded by what is kept of each entry and by the number of entries: the parse
// tree holds a node for each element and each value, the database a record for each entry.
// The text is counted before it is parsed (a text of tiny entries would take gigabytes), and
// one with more than any real database holds is refused. MAME's largest software list has
// some 400,000 elements; the Super NES ones 50,000.
constexpr std::size_t MaxDatabaseElements = 1'000'000;
constexpr std::size_t MaxDatabaseValues = 4'000'000;

bool TooMany(std::string_view text, bool xml, DatabaseError& error) {
  std::size_t elements = 0, values = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (xml && c == '<' && i + 1 < text.size()) {
      const char n = text[i + 1];
      elements += (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || n == '_' || n == ':';
    } else if (xml ? c == '=' : c == '(') {
      ++values;
    }
  }
  if (!xml) elements = values, values = 0;
  if (elements > MaxDatabaseElements)
    return !Fail(error, "too many entries (" + std::to_string(elements) + ")");
  if (values > MaxDatabaseValues)
    return !Fail(error, "too many values (" + std::to_string(values) + ")");
  return false;
}

// The database in data[0, size), which the XML reader changes in place.
std::optional<Database> Parse(char* data, std::size_t size, const std::string& path,
                              DatabaseError& error) {
  error = DatabaseError{path, 0, {}};
  Database db;
  db.Path = path;
  const std::size_t slash = path.find_last_of('/');
  db.FileName = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string_view start = AfterBlanks(std::string_view(data, size));
  bool ok = false;
  const bool xml = start.starts_with('<');
  if (!xml && !LooksLikeClrMamePro(start))
    Fail(error,
         std::string(NotADatabase) + " (Logiqx XML, ClrMamePro text or a MAME software list)");
  else if (!TooMany(std::string_view(data, size), xml, error))
    ok = xml ? ReadXmlDatabase(data, size, db, error)
             : ReadClrMamePro(std::string_view(data, size), db, error);
  if (!ok) return std::nullopt;
  // Every entry passed over: nothing of the file is usable, and the first fault is its reason.
  if (db.Roms.empty() && db.ChipSets.empty() && !db.Skipped.empty()) {
    DatabaseError& first = db.Skipped.front();
    if (first.Reason.ends_with(SkippedEntry))
      first.Reason.resize(first.Reason.size() - SkippedEntry.size());
    error.Line = first.Line;
    error.Reason = std::move(first.Reason);
    return std::nullopt;
  }
  db.Index();
  return db;
}

}  // namespace

std::optional<Database> ParseDatabase(std::string text, const std::string& path,
                                      DatabaseError& error) {
  return Parse(text.data(), text.size(), path, error);
}

std::optional<Database> ReadDatabase(const std::string& path, DatabaseError& error) {
  std::vector<DatabaseError> errors;
  std::vector<Database> dbs = ReadDatabases(path, errors);
  if (!dbs.empty()) return std::move(dbs.front());
  error = errors.empty() ? DatabaseError{path, 0, "a header-skipper file, no database", true}
                         : std::move(errors.front());
  return std::nullopt;
}

std::vector<Database> ReadDatabases(const std::string& path, std::vector<DatabaseError>& errors) {
  std::vector<Database> out;
  FileText text;
  DatabaseError error{path, 0, {}};
  bool archived = false;
  if (!ReadWhole(path, text, error, archived)) {
    errors.push_back(std::move(error));
  } else if (!archived) {
    if (std::optional<Database> db = Parse(text.Data(), text.Size(), path, error))
      out.push_back(std::move(*db));
    else if (!(error.Note && error.Reason.empty()))
      errors.push_back(std::move(error));
  } else {
    const ParseMember parse = [](std::string member, const std::string& name,
                                 DatabaseError& fault) -> std::optional<Database> {
      std::optional<Database> db = ParseDatabase(std::move(member), name, fault);
      // A note or a picture beside the DAT in its zip: passed over without a word.
      if (!db && fault.Reason.starts_with(NotADatabase)) fault = {name, 0, {}, true};
      return db;
    };
    ReadArchivedDatabases(path, parse, out, errors);
  }
  return out;
}

}  // namespace vornis
