#include "cli/convert_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "archive/archive_listing.h"
#include "archive/member_name.h"
#include "archive/member_reader.h"
#include "archive/member_walk.h"
#include "archive_image/member_image.h"
#include "cart/cart_info.h"
#include "cart/copier_convert.h"
#include "cart/probe.h"
#include "cli/batch_summary.h"
#include "cli/file_walk.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "cli/progress_line.h"
#include "common/path_open.h"
#include "common/replay_stream.h"
#include "convert/convert_image.h"
#include "convert/safe_writer.h"
#include "convert/target_name.h"

namespace vornis {
namespace {

// No progress where nobody watches it.
class NoProgress : public ConvertProgress {
 public:
  void Mark(int) override {}
  bool ShowsCells() const override { return false; }
};

// The directory part of a path ("." for a bare name) and the name after it.
struct PathParts {
  std::string Dir;
  std::string Name;
};
PathParts Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The outcomes of the batch's last line, as BatchSummary counts them.
constexpr std::size_t Converted = 0, AlreadyThere = 1;

// How the batch tells of each file and sums them up.
struct Telling {
  Verbosity Lines = Verbosity::Normal;
  BatchSummary Summary{"converted", "already in that layout"};
};

// The layout asked for: the table's target, or for a caller that set only the design's
// layout and extension, the target they stand for.
CopierTarget TargetOf(const ConvertOptions& options) {
  if (*options.Target.Extension != '\0') return options.Target;
  CopierTarget t = DesignTarget(options.To);
  if (options.Extension == "SFC") t.Extension = "SFC";
  return t;
}

// The layout as the user named it, for "NAME: already MGD".
std::string LayoutLabel(const ConvertOptions& options) {
  return TargetOf(options).Extension;
}

// What became of one copy: "SOURCE -> TARGET" on standard output when it was written (true),
// else why not on standard error; counted in the summary either way. streamError: why a
// member's stream failed, for a refusal or a file error that came from it.
bool Told(const std::string& given, const ConvertResult& result, const std::string& streamError,
          Telling& telling) {
  if (result.Outcome == ConvertOutcome::Written) {
    telling.Summary.Count(Converted);
  } else {
    telling.Summary.Fail();
  }
  const std::string target = PrintableName(result.TargetName);
  switch (result.Outcome) {
    case ConvertOutcome::Written: {
      if (telling.Lines == Verbosity::Quiet) return true;
      const std::string line = PrintableName(given) + " -> " + target + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
      // A script reading the lines sees each copy as it is made.
      std::fflush(stdout);
      return true;
    }
    case ConvertOutcome::RefusedSameFile:
      PrintFileError(given, "the copy " + target + " would be the file itself; nothing written");
      return false;
    case ConvertOutcome::RefusedNotProbedFile:
      PrintFileError(given, streamError.empty() ? "changed while it was read; nothing written"
                                                : streamError + "; nothing written");
      return false;
    case ConvertOutcome::RefusedTargetExists:
      PrintFileError(given, target + " exists; --force replaces it");
      return false;
    case ConvertOutcome::RefusedSourceGrew:
      PrintFileError(given, "grew while it was copied; nothing written");
      return false;
    case ConvertOutcome::RefusedSourceChanged:
      PrintFileError(given, "changed while it was copied; nothing written");
      return false;
    case ConvertOutcome::RefusedForeignLink:
      PrintFileError(given, ForeignLinkReason);
      return false;
    case ConvertOutcome::FileError:
    default:
      if (!streamError.empty()) {
        PrintFileError(given, streamError);
      } else {
        PrintFileError(given, result.Errno != 0 ? std::strerror(result.Errno)
                                                : "cut short while it was copied");
      }
      return false;
  }
}

std::unique_ptr<ConvertProgress> ProgressFor(const std::string& given) {
  if (::isatty(STDERR_FILENO)) return std::make_unique<ProgressLine>(PrintableName(given));
  return std::make_unique<NoProgress>();
}

// Where one copy would go: its path, its directory and name in it, and what has the name now.
struct PlannedTarget {
  std::string Path;
  std::tuple<dev_t, ino_t, std::string> Key;
  std::optional<std::pair<dev_t, ino_t>> Now;
};

std::pair<dev_t, ino_t> IdOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

PlannedTarget PlaceTarget(const ConvertRequest& request, const ConvertPlacement& placement) {
  PlannedTarget t;
  t.Path = TargetPathOf(request, placement);
  const int outDir = placement.TargetDirFd;
  const PathParts target = Split(t.Path);
  struct stat dir {};
  const int dirStat = outDir >= 0 ? ::fstat(outDir, &dir) : ::stat(target.Dir.c_str(), &dir);
  if (dirStat == 0) {
    t.Key = {dir.st_dev, dir.st_ino, target.Name};
    struct stat now {};
    if (::fstatat(outDir >= 0 ? outDir : AT_FDCWD,
                  outDir >= 0 ? target.Name.c_str() : t.Path.c_str(), &now,
                  AT_SYMLINK_NOFOLLOW) == 0)
      t.Now = IdOf(now);
  } else {
    // The converter reports a directory it cannot open; no other copy can share it.
    t.Key = {0, 0, t.Path};
  }
  return t;
}

// One copy the batch would make, of a file or of an archive member.
struct PlannedCopy {
  std::string Given;  // the name it is told by: the file's, or ARCHIVE#MEMBER
  // Not empty: refused, for this reason. Empty with Convert false: passed over in silence (no
  // image, found in a folder), or, with Already set, as already in the target's layout.
  std::string Refusal;
  // Not empty: the image is already in the layout asked for (under that label): nothing to do.
  std::string Already;
  bool Convert = false;
  std::pair<dev_t, ino_t> Source{};  // the file its bytes come from
  PlannedTarget Target;              // where it goes, when Convert
};

// A file of the batch that is passed over in silence: what the collision rule needs of it.
struct PassedOver {
  std::string Name;
  std::pair<dev_t, ino_t> Identity{};      // what its name leads to
  std::pair<dev_t, ino_t> NameIdentity{};  // the name itself
};

// A member of an archive of the batch, looked at in its turn: an image to convert, or one
// that is refused.
struct PlannedMember {
  std::optional<CartInfoRecord> Image;
  PlannedCopy Copy;
};

// A name of the batch, looked at before anything is written.
struct Planned {
  WalkedFile File;
  // An archive, or ARCHIVE#MEMBER: its members are looked at and converted at its turn, in one
  // pass over it.
  bool Archive = false;
  bool Known = false;  // stat found it: its identities below are real
  // The file those identities are of: the name given, or the archive of ARCHIVE#MEMBER.
  std::string InputName;
  std::pair<dev_t, ino_t> Identity{};      // what its name leads to
  std::pair<dev_t, ino_t> NameIdentity{};  // the name itself (a link, if it is one)
  ConvertPlacement Placement;
  // A file: its copy and the request that makes it.
  PlannedCopy Copy;
  ConvertRequest Request;
  // The file the plan read, held open for its copy (see HeldSourcesAllowed); else the
  // converter opens it again.
  UniqueFd Source;
  // An archive: the member ARCHIVE#MEMBER names, if it does.
  std::optional<std::string> Only;
};

// Looks at the name given: stat, and lstat for the name itself. The stat's errno, or 0.
int Identify(Planned& p, const std::string& path, struct stat& st) {
  p.InputName = path;
  if (::stat(path.c_str(), &st) != 0) return errno;
  p.Known = true;
  p.Identity = p.NameIdentity = IdOf(st);
  if (struct stat named{}; ::lstat(path.c_str(), &named) == 0) p.NameIdentity = IdOf(named);
  return 0;
}

// Everything that can be told about one file without writing: the probe, the layouts, where the
// copy would go and what lies there now. source: the file, opened by its name (OpenPath), read
// only through it; kept open for its copy when hold says so. outDir: the --output-dir, open,
// or -1.
Planned Plan(const WalkedFile& file, OpenedPath source, const ConvertOptions& options, int outDir,
             bool hold) {
  Planned p;
  p.File = file;
  const std::string& given = file.Path;
  p.Copy.Given = given;
  p.InputName = given;
  if (!source) {
    p.Copy.Refusal = OpenErrorText(source);
    return p;
  }
  const struct stat& st = source.Stat;
  p.Known = true;
  p.Identity = p.NameIdentity = IdOf(st);
  // The name itself, when it is a link: another name of the batch may be that link.
  if (struct stat named{}; ::lstat(given.c_str(), &named) == 0) p.NameIdentity = IdOf(named);
  p.Copy.Source = p.Identity;
  if (!source.IsRegular()) {
    p.Copy.Refusal = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return p;
  }
  const ProbeResult probe = ProbeOpenFile(source.Fd.Get(), st);
  if (probe.Outcome == ProbeOutcome::NotAnImage && !file.Named) return p;
  if (!probe.IsImage()) {
    p.Copy.Refusal = probe.Outcome == ProbeOutcome::FileError ? std::strerror(probe.Errno)
                                                              : "not a cartridge image";
    return p;
  }
  const CartInfoRecord& image = probe.Info;
  // The dialog's rule: the copy is made from the layout found, into another one. An image
  // already in the layout asked for needs nothing.
  const CopierConversion plan =
      PlanCopierConversion(image, static_cast<std::int64_t>(st.st_size), TargetOf(options));
  if (plan.Already) {
    p.Copy.Already = LayoutLabel(options);
    return p;
  }
  if (!plan.Refusal.empty()) {
    p.Copy.Refusal = plan.Refusal;
    return p;
  }

  p.Request.SourceName = given;
  p.Request.From = image.Format;
  p.Request.Source = image.Identity;
  p.Request.SourceChanged = st.st_mtim;
  p.Placement.TargetDir = options.OutputDir.empty() ? Split(given).Dir : options.OutputDir;
  p.Placement.TargetDirFd = outDir;
  p.Placement.ReplaceTarget = options.Force;
  p.Placement.Extension = options.Extension;
  ApplyCopierPlan(plan, p.Request, p.Placement);
  p.Copy.Target = PlaceTarget(p.Request, p.Placement);
  // A headerless image whose copy, headerless too, would have its own name (x.sfc to sfc) is
  // already what was asked for.
  if (image.Format != FormatSuperMagicom && options.To != FormatSuperMagicom &&
      p.Copy.Target.Now == p.NameIdentity) {
    p.Copy.Already = LayoutLabel(options);
    return p;
  }
  p.Copy.Convert = true;
  if (hold) p.Source = std::move(source.Fd);
  return p;
}

// An archive, or ARCHIVE#MEMBER: its identity, so that no copy replaces it, and every member
// that will be converted or refused at its turn, with where its copy would go. The copies go
// next to the archive, or into --output-dir, under each member's base name.
Planned PlanArchive(const WalkedFile& file, const ConvertOptions& options, int outDir) {
  Planned p;
  p.File = file;
  p.Archive = true;
  const std::optional<MemberRef> ref = SplitMemberName(file.Path);
  if (ref) p.Only = ref->Member;
  struct stat st {};
  Identify(p, ref ? ref->Archive : file.Path, st);
  const std::string& archive = p.InputName;
  p.Placement.TargetDir = options.OutputDir.empty() ? Split(archive).Dir : options.OutputDir;
  p.Placement.TargetDirFd = outDir;
  p.Placement.ReplaceTarget = options.Force;
  p.Placement.Extension = options.Extension;
  return p;
}

// One member at its archive's turn, probed from stream: an image to convert and where its copy
// goes, or why it is refused; nothing for a member that is no image in a whole archive.
std::optional<PlannedMember> PlanMember(const Planned& p, const ArchiveMember& m,
                                        ByteStream& stream, const FileIdentity& archive,
                                        const ConvertOptions& options) {
  PlannedMember pm;
  pm.Copy.Given = MemberName(p.InputName, m.Path);
  pm.Copy.Source = p.Identity;
  const MemberProbe probe = ProbeMemberStream(stream, archive, m);
  const std::string base = MemberBaseName(m.Path);
  if (!probe.Error.empty()) {
    pm.Copy.Refusal = probe.Error;
  } else if (!probe.Image) {
    // In a whole archive only its images are converted; a member named must be one.
    if (!p.Only) return std::nullopt;
    pm.Copy.Refusal = "not a cartridge image";
  } else if (const CopierConversion plan =
                 PlanCopierConversion(*probe.Image, m.Size, TargetOf(options));
             plan.Already) {
    pm.Copy.Already = LayoutLabel(options);
  } else if (!plan.Refusal.empty()) {
    pm.Copy.Refusal = plan.Refusal;
  } else if (const std::string why = MemberCopyNameRefusal(m.Path); !why.empty()) {
    pm.Copy.Refusal = why + "; nothing written";
  } else {
    pm.Image = probe.Image;
    ConvertRequest request;
    request.SourceName = base;
    request.From = probe.Image->Format;
    ConvertPlacement where = p.Placement;
    ApplyCopierPlan(plan, request, where);
    pm.Copy.Target = PlaceTarget(request, where);
    pm.Copy.Convert = true;
  }
  return pm;
}

// A copy must neither replace another file of the batch, which would be lost or converted from
// the wrong bytes, nor the copy of an earlier one. The files' copies are checked before the
// first copy is made; an archive's members at its turn, as its one pass meets them, with the
// same rule: each member's copy counts as a file's copy at the archive's place in the batch,
// so a later file whose copy would take a member's name is refused, not the member.
//
// The files passed over in silence (found in a folder, no image) count as inputs too, which no
// copy may replace; they keep only what that needs, so a folder of many other files costs a
// name and two identities each, not a plan.
class CollisionRule {
 public:
  CollisionRule(std::vector<Planned>& batch, std::vector<PassedOver> passedOver)
      : batch_(batch), passedOver_(std::move(passedOver)) {
    for (std::size_t i = 0; i < batch_.size(); ++i) {
      if (!batch_[i].Known) continue;
      inputs_.emplace(batch_[i].Identity, i);
      inputs_.emplace(batch_[i].NameIdentity, i);
    }
    // Each passed-over file under both its identities, sorted for the look-ups.
    others_.reserve(passedOver_.size() * 2);
    for (std::size_t i = 0; i < passedOver_.size(); ++i) {
      others_.emplace_back(passedOver_[i].Identity, i);
      if (passedOver_[i].NameIdentity != passedOver_[i].Identity)
        others_.emplace_back(passedOver_[i].NameIdentity, i);
    }
    std::sort(others_.begin(), others_.end());
    for (std::size_t i = 0; i < batch_.size(); ++i)
      if (!batch_[i].Archive) Check(batch_[i].Copy, i);
  }

  // A member's copy, at the turn of the archive at index.
  void CheckMember(PlannedCopy& c, std::size_t index) { Check(c, index, true); }

 private:
  static constexpr std::size_t Member = static_cast<std::size_t>(-1);

  // The name of the file of the batch, other than source, that now has id; null if none.
  const std::string* OtherInput(const std::pair<dev_t, ino_t>& id,
                                const std::pair<dev_t, ino_t>& source) const {
    if (const auto hit = inputs_.find(id); hit != inputs_.end())
      return batch_[hit->second].Identity != source ? &batch_[hit->second].InputName : nullptr;
    const auto at = std::lower_bound(others_.begin(), others_.end(), std::pair{id, std::size_t{0}});
    if (at == others_.end() || at->first != id) return nullptr;
    const PassedOver& o = passedOver_[at->second];
    return o.Identity != source ? &o.Name : nullptr;
  }

  static void Refuse(PlannedCopy& c, const std::string& why) {
    c.Convert = false;
    c.Refusal = why + "; nothing written";
  }

  void Check(PlannedCopy& c, std::size_t index, bool member = false) {
    if (!c.Convert) return;
    const std::string target = PrintableName(c.Target.Path);
    if (c.Target.Now) {
      // The source itself is the converter's to refuse, with its own reason.
      if (const std::string* other = OtherInput(*c.Target.Now, c.Source)) {
        Refuse(c, "the copy " + target + " would replace " + PrintableName(*other) +
                      ", another file of this batch");
        return;
      }
    }
    const auto [earlier, first] =
        targets_.emplace(c.Target.Key, std::pair{c.Given, member ? Member : index});
    if (first) return;
    const std::size_t holder = earlier->second.second;
    if (member && holder != Member && holder > index && batch_[holder].Copy.Convert) {
      // A later file's copy, not made yet: the member comes first.
      Refuse(batch_[holder].Copy,
             "the copy " + target + " is also the copy of " + PrintableName(c.Given));
      earlier->second = {c.Given, Member};
      return;
    }
    Refuse(c,
           "the copy " + target + " is also the copy of " + PrintableName(earlier->second.first));
  }

  std::vector<Planned>& batch_;
  std::vector<PassedOver> passedOver_;
  std::map<std::pair<dev_t, ino_t>, std::size_t> inputs_;
  std::vector<std::pair<std::pair<dev_t, ino_t>, std::size_t>> others_;
  // Each copy's target: who is told by it, and its file's place in the batch (Member: a member).
  std::map<std::tuple<dev_t, ino_t, std::string>, std::pair<std::string, std::size_t>> targets_;
};

// A copy refused or passed over: false when refused.
bool ToldNotMade(const PlannedCopy& c, Telling& telling) {
  if (!c.Already.empty()) {
    telling.Summary.Count(AlreadyThere);
    if (telling.Lines == Verbosity::Verbose) {
      const std::string line = PrintableName(c.Given) + ": already " + c.Already + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return true;
  }
  if (c.Refusal.empty()) return true;
  telling.Summary.Fail();
  PrintFileError(c.Given, c.Refusal);
  return false;
}

// How many of the batch's files are held open from their plan to their copy, so that each is
// opened once: as many as the batch's waiting copies, where the limit on open files leaves
// room for them beside those copies (two descriptors each). The others are opened again by
// the converter, by the same walk, and copied only when they are still the file planned.
std::size_t HeldSourcesAllowed() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t needed = 4 * ConvertBatch::MaxWaitingFiles;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) return 0;
  return ConvertBatch::MaxWaitingFiles;
}

// The files' copies, made one after another and flushed to the disk together (ConvertBatch):
// each is told once it has its name, all in the order of the files, so that a message about
// one file never comes before the line of an earlier one.
class FileCopies {
 public:
  explicit FileCopies(Telling& telling) : telling_(telling) {}
  FileCopies(const FileCopies&) = delete;
  FileCopies& operator=(const FileCopies&) = delete;

  // One planned file's copy: false when it is known already not to be written. Its line may
  // wait for a later Flush.
  bool Add(const Planned& p) {
    std::unique_ptr<ConvertProgress> progress = ProgressFor(p.Copy.Given);
    const std::optional<ConvertResult> now = batch_.Add(p.Request, *progress, p.Placement);
    progress.reset();  // the line goes before any message
    if (now) {
      const bool earlier = Flush();
      return Told(p.Copy.Given, *now, {}, telling_) && earlier;
    }
    waiting_.push_back(p.Copy.Given);
    return !batch_.ShouldFlush() || Flush();
  }

  // Names the copies that wait, then tells each: false when one of them was not written.
  bool Flush() {
    if (batch_.Empty()) return true;
    const std::vector<ConvertResult> results = batch_.Flush();
    bool ok = true;
    for (std::size_t i = 0; i < results.size(); ++i)
      if (!Told(waiting_[i], results[i], {}, telling_)) ok = false;
    waiting_.clear();
    return ok;
  }

 private:
  Telling& telling_;
  ConvertBatch batch_;
  std::vector<std::string> waiting_;  // the names the waiting copies are told by
};

// One planned file: true when its copy was written (or waits to be, in copies), or when it is
// passed over.
bool ConvertOne(Planned& p, FileCopies& copies, Telling& telling) {
  if (p.Copy.Convert) {
    p.Request.SourceFd = p.Source ? p.Source.Get() : -1;
    const bool ok = copies.Add(p);
    p.Source.Reset();  // copied, or refused: read no more
    return ok;
  }
  const bool earlier = copies.Flush();
  return ToldNotMade(p.Copy, telling) && earlier;
}

// The planned members of one archive, at its turn. An archive found in a folder that holds no
// image is passed over, as a file that is none.
bool ConvertMembers(const Planned& p, std::size_t index, CollisionRule& rule,
                    const ConvertOptions& options, Telling& telling) {
  const std::string& archive = p.InputName;
  const std::string shown = p.Only ? MemberName(archive, *p.Only) : archive;
  MemberWalk walk;
  if (!walk.Open(archive)) {
    telling.Summary.Fail();
    PrintFileError(shown, walk.Error().empty() ? "not an archive" : walk.Error());
    return false;
  }
  bool ok = true, any = false, found = false;
  while (const ArchiveMember* m = walk.Next()) {
    any = true;
    if (p.Only && m->Path != *p.Only) continue;
    // The probe's bytes are kept, and given again to the copy: the member is read once.
    ReplayStream stream(walk.Stream(), MemberProbeReach(*m));
    std::optional<PlannedMember> pm = PlanMember(p, *m, stream, walk.Identity(), options);
    if (!pm) continue;
    found = true;
    rule.CheckMember(pm->Copy, index);
    if (!pm->Copy.Convert) {
      if (!ToldNotMade(pm->Copy, telling)) ok = false;
    } else {
      stream.Rewind();
      std::unique_ptr<ConvertProgress> progress = ProgressFor(pm->Copy.Given);
      const MemberConversion c = ConvertMemberStream(
          stream, *m, *pm->Image, PlanCopierConversion(*pm->Image, m->Size, TargetOf(options)),
          *progress, p.Placement);
      progress.reset();
      if (!Told(pm->Copy.Given, c.Result, c.Error, telling)) ok = false;
    }
    if (p.Only) break;
  }
  if (!walk.Error().empty()) {
    telling.Summary.Fail();
    PrintFileError(archive, walk.Error());
    return false;
  }
  // A format told by its signature that holds no entry at all is no archive.
  if (!any) {
    telling.Summary.Fail();
    PrintFileError(shown, "not an archive");
    return false;
  }
  if (!found) {
    if (!p.Only && !p.File.Named) return true;
    telling.Summary.Fail();
    PrintFileError(shown, p.Only ? "no such member" : "not a cartridge image");
    return false;
  }
  return ok;
}

}  // namespace

int RunConvert(const std::vector<std::string>& files, const ConvertOptions& options) {
  WalkOptions walk{options.Recursive, {}};
  // Opened once for the whole batch: every copy goes into this directory, whatever its name
  // comes to lead to while the batch runs.
  WriteDirectory outDir;
  if (!options.OutputDir.empty()) {
    struct stat st {};
    int err = outDir.Open(options.OutputDir);
    if (err == 0 && ::fstat(outDir.Fd(), &st) != 0) err = errno;
    if (err != 0) {
      PrintFileError(options.OutputDir,
                     outDir.RefusedLink() ? ForeignLinkReason : std::strerror(err));
      return 1;
    }
    walk.Skip = std::pair{st.st_dev, st.st_ino};
  }
  const int outFd = outDir.IsOpen() ? outDir.Fd() : -1;
  std::vector<Planned> batch;
  std::vector<PassedOver> passedOver;
  const std::size_t holdable = HeldSourcesAllowed();
  std::size_t held = 0;
  WalkFiles(files, walk, [&](const WalkedFile& file) {
    if (!file.Error.empty()) {
      Planned p;
      p.File = file;
      p.Copy.Given = file.Path;
      p.Copy.Refusal = file.Error;
      batch.push_back(std::move(p));
    } else if (SplitMemberName(file.Path)) {
      batch.push_back(PlanArchive(file, options, outFd));
    } else {
      // The one open of the file: the archive test, the probe and the copy all read it.
      OpenedPath source = OpenPath(file.Path, OpenAs::Reading);
      if (source.IsRegular() && IsArchiveFile(source.Fd.Get(), source.Stat)) {
        batch.push_back(PlanArchive(file, options, outFd));
      } else {
        Planned p = Plan(file, std::move(source), options, outFd, held < holdable);
        if (!p.Copy.Convert && p.Copy.Refusal.empty() && p.Copy.Already.empty()) {
          if (p.Known) passedOver.push_back({p.InputName, p.Identity, p.NameIdentity});
          return;
        }
        if (p.Source) ++held;
        batch.push_back(std::move(p));
      }
    }
  });
  CollisionRule rule(batch, std::move(passedOver));
  Telling telling;
  telling.Lines = options.Lines;
  FileCopies copies(telling);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Planned& p = batch[i];
    if (p.Archive) {
      // An archive's members are converted one by one, each named before the next, as one
      // image alone: whatever waits is told first.
      copies.Flush();
      ConvertMembers(p, i, rule, options, telling);
    } else {
      ConvertOne(p, copies, telling);
    }
  }
  copies.Flush();
  telling.Summary.PrintIfMany();
  if (!FinishOutput()) telling.Summary.FailWhole();
  return telling.Summary.ExitStatus();
}

}  // namespace vornis
