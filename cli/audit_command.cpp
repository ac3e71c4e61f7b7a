#include "cli/audit_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "cli/archive_reports.h"
#include "cli/audit_progress.h"
#include "cli/command_args.h"
#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/database_options.h"
#include "cli/exit_status.h"
#include "cli/file_walk.h"
#include "cli/json_text.h"
#include "cli/matched_name.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "convert/safe_writer.h"
#include "db/audit.h"
#include "db/match.h"

namespace vornis {
namespace {

// Ctrl+C stops the audit between two files; what was read so far is reported as partial.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
}

void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

// Lines kept aside until the summary lines are out, in an unnamed temporary file rather than
// in memory: a folder may hold any number of unknown files.
class Spool {
 public:
  void Add(const std::string& line) {
    if (file_ == nullptr) file_.reset(std::tmpfile());
    if (file_ == nullptr) {
      std::fwrite(line.data(), 1, line.size(), stdout);  // no room aside: at once, then
      return;
    }
    std::fwrite(line.data(), 1, line.size(), file_.get());
  }
  bool Empty() const { return file_ == nullptr; }
  // Copies what was kept to standard output; false when it could not be read back.
  bool Flush() {
    if (file_ == nullptr) return true;
    std::rewind(file_.get());
    char buffer[1 << 15];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0;)
      std::fwrite(buffer, 1, n, stdout);
    const bool ok = std::ferror(file_.get()) == 0;
    file_.reset();
    return ok;
  }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

Held HeldOf(const DatabaseMatch& m) {
  return m.BadDump ? Held::BadDump : m.Verified ? Held::Verified : Held::Crc32;
}

std::string LastOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a plain file would take to carry its entry's name, or empty: already so named, a
// member of an archive (the file walked is the archive), or a name the rename rule refuses.
std::string RenameTo(const FileReport& r, const std::string& walked, const std::string& game) {
  if (r.Given != walked) return {};
  const std::string last = LastOf(r.Given);
  const std::string target = game + std::string(ExtensionOf(last));
  if (target == last || !RefusedNameReason(game).empty() || !RefusedNameReason(target).empty())
    return {};
  struct stat st {};
  const std::string folder = r.Given.substr(0, r.Given.size() - last.size());
  if (::lstat((folder + target).c_str(), &st) == 0) return {};
  return target;
}

// The DAT of missing entries, written through a temporary file and named only when whole;
// never over a file unless force. Empty on success, else the reason.
std::string WriteFixdat(const std::string& path, const std::string& text, bool force) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!RefusedNameReason(name).empty() || name.empty()) return "not a file name";
  WriteDirectory dir;
  if (const int e = dir.Open(folder); e != 0) return std::strerror(e);
  TempFileWriter writer;
  int e = writer.Create(0644, dir);
  if (e == 0) e = writer.WriteAll(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (e == 0) e = writer.Finish();
  if (e == 0) e = writer.Commit(name, force);
  if (e == 0) return {};
  writer.Abandon();
  return e == EEXIST ? "already exists (--force replaces it)" : std::strerror(e);
}

// What the walk would visit, counted before it starts, for the progress line.
// A folder audited is the collection in it: its own files always, its subfolders with -r.
WalkOptions AuditWalk(bool recursive) {
  return WalkOptions{.Recursive = recursive, .Skip = {}, .NamedFolderFiles = true};
}

void CountFiles(const std::vector<std::string>& files, bool recursive, std::int64_t& count,
                std::int64_t& bytes) {
  WalkFiles(files, AuditWalk(recursive), [&](const WalkedFile& f) {
    if (interrupted) return;
    ++count;
    struct stat st {};
    if (f.Stat)
      bytes += f.Stat->st_size;
    else if (::stat(f.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      bytes += st.st_size;
  });
}

class Auditor {
 public:
  Auditor(const AuditOptions& options, DatabaseSet& databases)
      : options_(options), databases_(databases) {
    for (const Database& db : databases_.Databases()) audits_.emplace_back(db);
  }

  void File(const WalkedFile& file, AuditProgress& progress) {
    if (!file.Error.empty()) {
      Failed(file.Path, file.Error);
      return;
    }
    progress_ = &progress;
    progress.Begin(PrintableName(file.Path));
    std::int64_t bytes = 0;
    ReportEach(file.Path, &databases_, file.Stat ? &*file.Stat : nullptr, [&](const FileReport& r) {
      bytes += r.Known ? r.Entry.Size : 0;
      Report(r, file.Path);
    });
    for (const DatabaseError& error : databases_.TakeErrors()) {
      progress.Clear();
      PrintDatabaseError(error);
    }
    progress.Done(bytes);
    progress_ = nullptr;
  }

  // The report, the lists after it, the fixdat; the exit status.
  int Finish(bool partial) {
    if (options_.Json)
      JsonEnd(partial);
    else
      TextEnd();
    int status = failed_ ? 1 : 0;
    if (!options_.Fixdat.empty()) {
      std::string why;
      if (audits_.size() != 1)
        why = std::to_string(audits_.size()) +
              " databases were read: --fixdat takes one, named with --dat";
      else if (partial)
        why = "not written: the audit was stopped";
      else
        why = WriteFixdat(options_.Fixdat, FixdatText(audits_.front()), options_.Force);
      if (!why.empty()) {
        PrintFileError(options_.Fixdat, why);
        status = 1;
      }
    }
    if (databases_.HadErrors()) status = 1;
    if (!FinishOutput()) status = 1;
    if (partial) {
      PrintError("audit stopped: the report holds only what was read before Ctrl+C");
      status = 128 + SIGINT;
    }
    return status;
  }

 private:
  void Failed(const std::string& name, const std::string& why) {
    if (progress_ != nullptr) progress_->Clear();
    PrintFileError(name, why);
    failed_ = true;
    if (options_.Json) {
      std::string text;
      JsonText j(BeginFileRecord(text), 2);
      j.BeginObject();
      j.Field("file", name);
      j.Field("error", why);
      j.EndObject();
      EndFileRecord(text);
    }
  }

  void Report(const FileReport& r, const std::string& walked) {
    if (r.Kind == FileKind::Unreadable) {
      Failed(r.Given, r.Error);
      return;
    }
    const bool hashed = r.Kind == FileKind::Image || r.Hashed;
    std::vector<DatabaseMatch> matches;
    if (hashed) matches = MatchEach(databases_.Databases(), r.Facts.Hashes);
    std::size_t next = 0;
    bool firstOfEntry = false;  // the first file found of the entry the first database names
    for (std::size_t i = 0; i < audits_.size(); ++i) {
      if (next < matches.size() && matches[next].DatabaseIndex == i) {
        const DatabaseMatch& m = matches[next++];
        const bool first = audits_[i].Add(m.Game, HeldOf(m), r.Given);
        if (next == 1) firstOfEntry = first;
        if (!first && !options_.Json)
          lists_[i].Add("  duplicate  " + PrintableName(m.Name) + ": " + PrintableName(r.Given) +
                        "\n");
      } else {
        audits_[i].AddUnknown();
      }
    }
    // A rename only for the first file of an entry, and never onto a name that is taken: the
    // rules of a planned batch.
    const std::string rename =
        firstOfEntry ? RenameTo(r, walked, matches.front().Name) : std::string();
    if (options_.Json) {
      JsonFile(r, hashed, matches, rename);
      return;
    }
    // A zip with a TorrentZip comment: whether it holds, once for the archive.
    if (r.TorrentZip && walked != torrentZipTold_) {
      torrentZipTold_ = walked;
      tail_.Add("torrentzip  " + PrintableName(walked) +
                (*r.TorrentZip ? ": the comment holds\n"
                               : ": the comment's CRC-32 is not the directory's\n"));
    }
    if (matches.empty()) {
      tail_.Add("unknown  " + PrintableName(r.Given) + "\n");
    } else if (!rename.empty()) {
      tail_.Add("rename  " + PrintableName(r.Given) + " -> " + PrintableName(rename) + "\n");
    }
  }

  std::string& BeginFileRecord(std::string& text) {
    text = anyFile_ ? ",\n    " : "{\n  \"files\": [\n    ";
    anyFile_ = true;
    return text;
  }
  void EndFileRecord(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

  void JsonFile(const FileReport& r, bool hashed, const std::vector<DatabaseMatch>& matches,
                const std::string& rename) {
    std::string text;
    JsonText j(BeginFileRecord(text), 2);
    j.BeginObject();
    j.Field("file", r.Given);
    j.Field("size", r.Entry.Size);
    j.Field("image", r.Kind == FileKind::Image);
    if (hashed) {
      j.Field("crc32", Crc32Text(r.Facts.Hashes.Image.Crc32));
      j.Field("sha1", Sha1Text(r.Facts.Hashes.Image.Sha1));
    } else {
      j.Field("crc32", nullptr);
      j.Field("sha1", nullptr);
    }
    j.Key("matches");
    j.BeginArray();
    for (const DatabaseMatch& m : matches) {
      j.BeginObject();
      j.Field("database", m.Database);
      j.Field("name", m.Name);
      j.Field("status", HeldWord(HeldOf(m)));
      if (!m.Appended.empty()) j.Field("appended", m.Appended);
      j.EndObject();
    }
    j.EndArray();
    if (rename.empty())
      j.Field("rename", nullptr);
    else
      j.Field("rename", rename);
    j.EndObject();
    EndFileRecord(text);
  }

  void JsonEnd(bool partial) {
    std::string text =
        anyFile_ ? "\n  ],\n  \"databases\": [" : "{\n  \"files\": [],\n  \"databases\": [";
    for (std::size_t i = 0; i < audits_.size(); ++i) {
      text += i == 0 ? "\n    " : ",\n    ";
      JsonText j(text, 2);
      JsonDatabase(j, audits_[i]);
      std::fwrite(text.data(), 1, text.size(), stdout);
      text.clear();
    }
    text += audits_.empty() ? "],\n" : "\n  ],\n";
    text += std::string("  \"partial\": ") + (partial ? "true" : "false") + "\n}\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

  void JsonDatabase(JsonText& j, const DatabaseAudit& a) {
    const Database& db = a.Db();
    j.BeginObject();
    j.Field("name", DatabaseTitle(db));
    j.Field("database", db.FileName);
    j.Field("total", a.Entries());
    j.Field("have", a.Have());
    j.Field("verified", a.Count(Held::Verified));
    j.Field("crc32", a.Count(Held::Crc32));
    j.Field("bad_dumps", a.Count(Held::BadDump));
    j.Field("missing", a.Entries() - a.Have());
    j.Field("unknown_files", a.Unknown());
    j.Key("entries");
    j.BeginArray();
    for (std::uint32_t g = 0; g < db.Games.size(); ++g) {
      if (!a.Holdable(g)) continue;
      j.BeginObject();
      j.Field("name", db.Games[g].Name);
      if (db.Games[g].Parent == NoParent)
        j.Field("parent", nullptr);
      else
        j.Field("parent", db.Games[db.Games[g].Parent].Name);
      j.Field("status", HeldWord(a.StatusOf(g)));
      j.Key("files");
      j.BeginArray();
      for (const HeldFile& f : a.FilesOf(g)) j.String(f.Name);
      j.EndArray();
      j.EndObject();
    }
    j.EndArray();
    if (options_.ByParent || !options_.Prefer.empty()) {
      j.Key("groups");
      j.BeginArray();
      for (const ParentGroup& group : GroupByParent(a)) {
        j.BeginObject();
        j.Field("parent", db.Games[group.Parent].Name);
        j.Key("held");
        j.BeginArray();
        for (const std::uint32_t g : group.Members)
          if (a.StatusOf(g) != Held::Missing) j.String(db.Games[g].Name);
        j.EndArray();
        Preferred keep;
        if (!options_.Prefer.empty() && PreferredOf(a, group, options_.Prefer, keep)) {
          j.Key("keep");
          j.BeginObject();
          j.Field("name", db.Games[keep.Game].Name);
          j.Field("file", keep.File->Name);
          j.EndObject();
        } else {
          j.Field("keep", nullptr);
        }
        j.EndObject();
      }
      j.EndArray();
    }
    j.EndObject();
  }

  void TextEnd() {
    for (const DatabaseAudit& a : audits_) Line(PrintableName(a.SummaryLine()));
    for (std::size_t i = 0; i < audits_.size(); ++i) {
      const DatabaseAudit& a = audits_[i];
      const Database& db = a.Db();
      // With several databases, each one's lists under its name, where it has any.
      const bool lists = !lists_[i].Empty() || a.Count(Held::BadDump) > 0 ||
                         (options_.Missing && a.Have() < a.Entries()) ||
                         ((options_.ByParent || !options_.Prefer.empty()) && a.Entries() > 0);
      if (audits_.size() > 1 && lists) Line(PrintableName(DatabaseTitle(db)) + ":");
      for (std::uint32_t g = 0; g < db.Games.size(); ++g)
        if (a.Holdable(g) && a.StatusOf(g) == Held::BadDump)
          Line("  bad dump  " + PrintableName(db.Games[g].Name) + ": " +
               PrintableName(a.FilesOf(g).front().Name));
      lists_[i].Flush();
      if (options_.Missing)
        for (std::uint32_t g = 0; g < db.Games.size(); ++g)
          if (a.Holdable(g) && a.StatusOf(g) == Held::Missing)
            Line("  missing  " + PrintableName(db.Games[g].Name));
      if (options_.ByParent || !options_.Prefer.empty())
        for (const ParentGroup& group : GroupByParent(a)) {
          std::string held;
          for (const std::uint32_t g : group.Members)
            if (a.StatusOf(g) != Held::Missing)
              held += (held.empty() ? "" : "; ") + PrintableName(db.Games[g].Name);
          if (options_.ByParent)
            Line("  group  " + PrintableName(db.Games[group.Parent].Name) + ": " +
                 (held.empty() ? "none held" : held));
          Preferred keep;
          if (!options_.Prefer.empty() && PreferredOf(a, group, options_.Prefer, keep))
            Line("  keep  " + PrintableName(db.Games[keep.Game].Name) + ": " +
                 PrintableName(keep.File->Name));
        }
    }
    tail_.Flush();
  }

  static void Line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }

  const AuditOptions& options_;
  DatabaseSet& databases_;
  std::vector<DatabaseAudit> audits_;
  std::map<std::size_t, Spool> lists_;  // each database's duplicates, as found
  Spool tail_;                          // renames and unknown files, as found
  std::string torrentZipTold_;          // the archive whose TorrentZip comment was told last
  bool anyFile_ = false;
  bool failed_ = false;
  AuditProgress* progress_ = nullptr;  // while a file is read
};

}  // namespace

int RunAudit(const std::vector<std::string>& files, const AuditOptions& options,
             DatabaseSet& databases) {
  interrupted = 0;
  CatchInterrupt();
  databases.Databases();
  for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
  if (databases.Databases().empty()) {
    PrintError("audit: no database was read (name one with --dat)");
    return 1;
  }
  const bool shown = !options.Quiet && ::isatty(STDERR_FILENO) == 1;
  std::int64_t count = 0, bytes = 0;
  if (shown) CountFiles(files, options.Recursive, count, bytes);
  Auditor auditor(options, databases);
  {
    AuditProgress progress(shown, count, bytes);
    WalkFiles(files, AuditWalk(options.Recursive), [&](const WalkedFile& file) {
      if (!interrupted) auditor.File(file, progress);
    });
  }
  return auditor.Finish(interrupted != 0);
}

int RunAuditCommand(const CommandArgs& args) {
  std::optional<DatabaseOptions> databases = DatabaseOptionsOf(args);
  if (!databases) return ExitUsage;
  if (databases->None) return args.UsageError("--no-dat leaves nothing to audit against");
  AuditOptions options;
  options.Recursive = args.Has(RecursiveOption);
  options.Json = args.Has(AuditJsonOption);
  options.Missing = args.Has(MissingOption);
  options.ByParent = args.Has(ByParentOption);
  options.Quiet = args.Has(QuietOption);
  options.Force = args.Has(FixdatForceOption);
  options.Fixdat = std::string(args.Value(FixdatOption));
  if (options.Force && options.Fixdat.empty()) return args.UsageError("--force is for --fixdat");
  if (args.Has(PreferOption)) {
    for (std::string_view rest = args.Value(PreferOption); !rest.empty();) {
      const std::size_t comma = rest.find(',');
      const std::string_view region = rest.substr(0, comma);
      if (!region.empty()) options.Prefer.emplace_back(region);
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
    if (options.Prefer.empty()) return args.UsageError("--prefer names no region");
  }
  BufferBulkOutput();
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(*databases));
  return RunAudit(args.Operands(), options, set);
}

}  // namespace vornis
