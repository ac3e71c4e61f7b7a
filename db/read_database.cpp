#include "db/read_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/read_at.h"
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

bool ReadWhole(const std::string& path, FileText& text, DatabaseError& error) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(error, std::strerror(errno));
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0) {
    Fail(error, std::strerror(errno));
  } else if (S_ISDIR(st.st_mode)) {
    Fail(error, std::strerror(EISDIR));
  } else if (!S_ISREG(st.st_mode)) {
    Fail(error, "not a regular file");
  } else if (st.st_size > MaxDatabaseBytes) {
    Fail(error, "too large for a database");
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
  ::close(fd);  // read only: nothing to lose
  return ok;
}

std::string_view AfterBlanks(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
    text.remove_prefix(1);
  return text;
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
  if (start.starts_with('<'))
    ok = ReadXmlDatabase(data, size, db, error);
  else if (LooksLikeClrMamePro(start))
    ok = ReadClrMamePro(std::string_view(data, size), db, error);
  else
    Fail(error, "not a database (Logiqx XML, ClrMamePro text or a MAME software list)");
  if (!ok) return std::nullopt;
  db.Index();
  return db;
}

}  // namespace

std::optional<Database> ParseDatabase(std::string text, const std::string& path,
                                      DatabaseError& error) {
  return Parse(text.data(), text.size(), path, error);
}

std::optional<Database> ReadDatabase(const std::string& path, DatabaseError& error) {
  FileText text;
  error = DatabaseError{path, 0, {}};
  if (!ReadWhole(path, text, error)) return std::nullopt;
  return Parse(text.Data(), text.Size(), path, error);
}

}  // namespace vornis
