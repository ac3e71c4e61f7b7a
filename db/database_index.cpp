#include "db/database_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/posix_io.h"
#include "common/read_at.h"

namespace vornis {
namespace {

constexpr std::string_view Magic = "vornis database numbers 2\n";
// No index of real databases comes near this; a larger file is not one.
constexpr std::int64_t MaxIndexBytes = std::int64_t{64} << 20;

void PutU8(std::string& out, std::uint8_t v) {
  out.push_back(static_cast<char>(v));
}
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}
// Only whether a SHA-1 is given: the numbers decide by size and CRC-32, and which ranges of an
// image are worth a SHA-1 by where one is given; the whole database compares them.
void PutSha1(std::string& out, const std::optional<Sha1Digest>& sha1) {
  PutU8(out, sha1.has_value());
}

// Reads what the writer wrote; once anything is missing, every read after fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool Ok() const { return ok_; }
  std::uint64_t Number(int bytes) {
    if (!Has(static_cast<std::size_t>(bytes))) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= static_cast<std::uint64_t>(
               static_cast<std::uint8_t>(text_[at_ + static_cast<std::size_t>(i)]))
           << (8 * i);
    at_ += static_cast<std::size_t>(bytes);
    return v;
  }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Number(1)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
  std::uint64_t U64() { return Number(8); }
  // A count of records each at least least bytes long: never more than the text can hold.
  std::uint32_t Count(std::size_t least) {
    const std::uint32_t n = U32();
    if (ok_ && n > (text_.size() - at_) / least) ok_ = false;
    return ok_ ? n : 0;
  }
  std::string Text() {
    const std::uint32_t n = U32();
    if (!Has(n)) return {};
    std::string s(text_.substr(at_, n));
    at_ += n;
    return s;
  }
  // A SHA-1 that is given, as a placeholder: only its presence was kept.
  std::optional<Sha1Digest> Sha1() {
    if (U8() == 0) return std::nullopt;
    return Sha1Digest{};
  }

 private:
  bool Has(std::size_t n) {
    if (ok_ && n > text_.size() - at_) ok_ = false;
    return ok_;
  }
  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::string Suffix(const std::string& path, std::string_view filePath) {
  return path.starts_with(filePath) ? path.substr(filePath.size()) : path;
}

}  // namespace

IndexKey IndexKeyOf(const struct stat& st) {
  const auto ns = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  return IndexKey{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::int64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

std::string DatabaseIndexPath(const char* xdgCacheHome, const char* home) {
  // A relative XDG_CACHE_HOME is to be ignored, as an unset one.
  if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/')
    return std::string(xdgCacheHome) + "/vornis/database-numbers";
  if (home != nullptr && home[0] == '/')
    return std::string(home) + "/.cache/vornis/database-numbers";
  return {};
}

Database NumbersOf(const Database& db, std::string_view filePath) {
  Database n;
  n.Path = Suffix(db.Path, filePath);
  n.FileName = db.FileName;
  n.Kind = db.Kind;
  n.Roms.reserve(db.Roms.size());
  for (const DatRom& rom : db.Roms)
    n.Roms.push_back(DatRom{rom.Size, rom.Crc32, rom.Sha1, rom.BadDump, rom.Game, {}});
  n.ChipSets = db.ChipSets;
  n.Skipped = db.Skipped;
  for (DatabaseError& e : n.Skipped) e.Path = Suffix(e.Path, filePath);
  n.SkippedCount = db.SkippedCount;
  n.Index();
  return n;
}

std::string IndexText(const std::vector<IndexEntry>& entries) {
  std::string out(Magic);
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const IndexEntry& e : entries) {
    for (const std::uint64_t v :
         {e.Key.Device, e.Key.Inode, static_cast<std::uint64_t>(e.Key.Size),
          static_cast<std::uint64_t>(e.Key.Modified), static_cast<std::uint64_t>(e.Key.Changed)})
      PutU64(out, v);
    PutU32(out, static_cast<std::uint32_t>(e.Numbers.size()));
    for (const Database& db : e.Numbers) {
      PutText(out, db.Path);
      PutText(out, db.FileName);
      PutU8(out, static_cast<std::uint8_t>(db.Kind));
      PutU32(out, static_cast<std::uint32_t>(db.Roms.size()));
      for (const DatRom& rom : db.Roms) {
        PutU64(out, static_cast<std::uint64_t>(rom.Size));
        PutU32(out, rom.Crc32);
        PutU8(out, rom.BadDump);
        PutU32(out, rom.Game);
        PutSha1(out, rom.Sha1);
      }
      PutU32(out, static_cast<std::uint32_t>(db.ChipSets.size()));
      for (const DatChipSet& set : db.ChipSets) {
        PutU64(out, static_cast<std::uint64_t>(set.Size));
        PutU8(out, set.BadDump);
        PutU32(out, set.Game);
        PutU32(out, static_cast<std::uint32_t>(set.Chips.size()));
        for (const DatChip& chip : set.Chips) {
          PutU64(out, static_cast<std::uint64_t>(chip.Range.Offset));
          PutU64(out, static_cast<std::uint64_t>(chip.Range.Size));
          PutU32(out, chip.Crc32);
          PutSha1(out, chip.Sha1);
        }
      }
      PutU64(out, db.SkippedCount);
      PutU32(out, static_cast<std::uint32_t>(db.Skipped.size()));
      for (const DatabaseError& s : db.Skipped) {
        PutText(out, s.Path);
        PutU32(out, static_cast<std::uint32_t>(s.Line));
        PutText(out, s.Reason);
      }
    }
  }
  return out;
}

std::vector<IndexEntry> ReadIndexText(std::string_view text) {
  if (!text.starts_with(Magic)) return {};
  Reader in(text.substr(Magic.size()));
  std::vector<IndexEntry> entries(in.Count(44));
  for (IndexEntry& e : entries) {
    e.Key.Device = in.U64();
    e.Key.Inode = in.U64();
    e.Key.Size = static_cast<std::int64_t>(in.U64());
    e.Key.Modified = static_cast<std::int64_t>(in.U64());
    e.Key.Changed = static_cast<std::int64_t>(in.U64());
    e.Numbers.resize(in.Count(21));
    for (Database& db : e.Numbers) {
      db.Path = in.Text();
      db.FileName = in.Text();
      const std::uint8_t kind = in.U8();
      db.Kind = kind <= static_cast<std::uint8_t>(DatabaseKind::SoftwareList)
                    ? static_cast<DatabaseKind>(kind)
                    : DatabaseKind::LogiqxXml;
      db.Roms.resize(in.Count(18));
      for (DatRom& rom : db.Roms) {
        rom.Size = static_cast<std::int64_t>(in.U64());
        rom.Crc32 = in.U32();
        rom.BadDump = in.U8() != 0;
        rom.Game = in.U32();
        rom.Sha1 = in.Sha1();
      }
      db.ChipSets.resize(in.Count(17));
      for (DatChipSet& set : db.ChipSets) {
        set.Size = static_cast<std::int64_t>(in.U64());
        set.BadDump = in.U8() != 0;
        set.Game = in.U32();
        set.Chips.resize(in.Count(21));
        for (DatChip& chip : set.Chips) {
          chip.Range.Offset = static_cast<std::int64_t>(in.U64());
          chip.Range.Size = static_cast<std::int64_t>(in.U64());
          chip.Crc32 = in.U32();
          chip.Sha1 = in.Sha1();
        }
      }
      db.SkippedCount = static_cast<std::size_t>(in.U64());
      db.Skipped.resize(in.Count(12));
      for (DatabaseError& s : db.Skipped) {
        s.Path = in.Text();
        s.Line = static_cast<int>(in.U32());
        s.Reason = in.Text();
        s.Note = true;
      }
      if (!in.Ok()) return {};
      db.Index();
    }
  }
  if (!in.Ok()) return {};
  return entries;
}

std::vector<IndexEntry> LoadDatabaseIndex(const std::string& path) {
  if (path.empty()) return {};
  UniqueFd fd;
  do {
    fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  } while (!fd && errno == EINTR);
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxIndexBytes ||
      st.st_uid != ::geteuid())
    return {};
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  const ssize_t n = ReadAt(fd.Get(), reinterpret_cast<std::uint8_t*>(text.data()), text.size(), 0);
  if (n != static_cast<ssize_t>(text.size())) return {};
  return ReadIndexText(text);
}

void SaveDatabaseIndex(const std::string& path, const std::vector<IndexEntry>& entries) {
  if (path.empty()) return;
  // The cache folder and the one above it, made private where they are missing.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = path.substr(0, slash);
  const std::size_t up = folder.find_last_of('/');
  if (up != std::string::npos && up > 0) ::mkdir(folder.substr(0, up).c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
  const std::string text = IndexText(entries);
  const std::string temp = path + ".new-" + std::to_string(::getpid());
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return;
  const bool written = WriteAll(fd.Get(), text.data(), text.size()) == 0 && fd.Close() == 0;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace vornis
