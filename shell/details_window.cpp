#include "shell/details_window.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/member_name.h"
#include "archive_image/member_image.h"
#include "cart/part_set.h"
#include "cart/probe.h"
#include "db/match.h"
#include "db/range_confirm.h"
#include "shell/details_lines.h"
#include "shell/image_digest.h"
#include "ui/any_key.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/screen.h"
#include "ui/screen_writer.h"
#include "ui/text_fit.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

// The information window's look, wider and taller for the hashes and the database's names.
constexpr int DetailsX1 = 8, DetailsY1 = 3, DetailsX2 = 73, DetailsY2 = 23;
constexpr std::uint8_t FrameColour = 0x5E;
constexpr std::uint8_t InteriorColour = 0x5F;
constexpr std::uint8_t TitleColour = 0x59;
constexpr std::uint8_t CloseIconColour = 0x5A;
constexpr std::uint8_t PromptColour = 0x70;

// Rows and columns count from the interior's first, as the window's writing area does; the
// prompt takes the last row, as in the information window.
constexpr int InteriorWidth = DetailsX2 - DetailsX1 - 1;
constexpr int InteriorHeight = DetailsY2 - DetailsY1 - 1;
constexpr int FirstRow = 1;
constexpr int LastRow = InteriorHeight - 2;
constexpr std::u32string_view TitleEnd = U" Details";

// Where the SHA-1 will show: progress goes there while the image is read.
constexpr int ProgressRow = FirstRow + 5;

// A value too long for its row keeps as much of its beginning as of its end, never half of a
// wide character. (File names go through ShortenMiddle, which favours their extension.)
std::u32string CutMiddle(std::u32string_view glyphs, std::size_t cells) {
  if (glyphs.size() <= cells) return std::u32string(glyphs);
  if (cells == 0) return {};
  std::size_t head = (cells - 1) / 2, tail = cells - 1 - head;
  if (head > 0 && glyphs[head] == WideTail) --head;
  if (tail > 0 && glyphs[glyphs.size() - tail] == WideTail) --tail;
  return std::u32string(glyphs.substr(0, head)) + CutMark +
         std::u32string(glyphs.substr(glyphs.size() - tail));
}

void WriteRow(int row, const std::string& label, const std::u32string& value,
              bool fileName = false) {
  if (row > LastRow) return;
  const std::u32string text = Cp437(label);
  const auto room =
      static_cast<std::size_t>(std::max(0, InteriorWidth - static_cast<int>(text.size())));
  const std::u32string shown = fileName ? ShortenMiddle(value, room) : CutMiddle(value, room);
  ScreenWriter::WriteCharsAt(1, row, text + FitCells(shown, room));
}

void WriteRow(int row, const DetailsRow& r) {
  WriteRow(row, r.Label, r.ValueIsName ? DisplayName(r.Value) : Cp437(r.Value));
}

// What the window describes: a file or an archive member, each probed and read its own way.
struct Probed {
  std::optional<CartInfoRecord> Image;
  std::string FormatName;  // what it is when no image
  std::string Error;       // why it could not be read
};

class Subject {
 public:
  virtual ~Subject() = default;
  // The name as the title and the first row show it (outside bytes: shown through DisplayName).
  virtual std::string Name() const = 0;
  // The set the file is a part of, in words; empty for a member or a file that is no part.
  virtual std::string PartSet() const { return {}; }
  virtual Probed Probe() const = 0;
  // The image's hashes for what plan asks, chip ranges included, or why they could not be read.
  virtual ImageReadResult Read(const CartInfoRecord& image, const std::vector<Database>& dbs,
                               HashPlan plan, const DigestProgress& progress) const = 0;
  // For a file that is no image: what it is to be read as, whole, to be matched; nothing when
  // it cannot be looked at (an archive's member is not).
  virtual std::optional<CartInfoRecord> AsWholeFile() const { return std::nullopt; }
};

class FileSubject : public Subject {
 public:
  std::string PartSet() const override { return PartSetText(entry_.Name); }
  explicit FileSubject(const FileEntry& entry) : entry_(entry) {}
  std::string Name() const override { return entry_.Name; }
  Probed Probe() const override {
    const ProbeResult probe = ProbeImage(entry_);
    Probed out;
    if (probe.Outcome == ProbeOutcome::FileError)
      out.Error = std::strerror(probe.Errno);
    else if (probe.IsImage())
      out.Image = probe.Info;
    else
      out.FormatName = std::string(probe.Info.FormatName.view());
    return out;
  }
  std::optional<CartInfoRecord> AsWholeFile() const override {
    struct stat st {};
    if (::stat(entry_.Name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    CartInfoRecord whole;
    whole.Identity = IdentityOf(st);
    return whole;
  }
  ImageReadResult Read(const CartInfoRecord& image, const std::vector<Database>& dbs, HashPlan plan,
                       const DigestProgress& progress) const override {
    plan.RangeSha1 = false;  // the few ranges a match needs are read again afterwards
    ImageReadResult read = ReadImageDigest(entry_.Name, image, plan, progress);
    if (read.What == ReadOutcome::Read &&
        !ConfirmRanges(entry_.Name, image.Identity, image.HeaderSize, dbs, read.Made.Hashes)) {
      read.What = ReadOutcome::Failed;
      read.Error = "changed while it was read";
    }
    return read;
  }

 private:
  const FileEntry& entry_;
};

// A stream is read once: the chip ranges' SHA-1s are taken in the same pass.
class MemberSubject : public Subject {
 public:
  MemberSubject(const std::string& archivePath, const ArchiveListing& listing,
                const ArchiveMember& member)
      : path_(archivePath), listing_(listing), member_(member) {}
  std::string Name() const override { return MemberName(path_, member_.Path); }
  Probed Probe() const override {
    MemberProbe probe = ProbeMember(path_, listing_, member_);
    Probed out;
    out.Image = probe.Image;
    out.Error = std::move(probe.Error);
    if (!out.Image && out.Error.empty()) out.FormatName = "Not an image";
    return out;
  }
  ImageReadResult Read(const CartInfoRecord& image, const std::vector<Database>&, HashPlan plan,
                       const DigestProgress& progress) const override {
    plan.RangeSha1 = true;
    return ReadMemberDigest(path_, listing_, member_, image, plan, progress);
  }

 private:
  const std::string& path_;
  const ArchiveListing& listing_;
  const ArchiveMember& member_;
};

// Between chunks: the share read so far, shown when it changes, and Ctrl+C.
class Progress {
 public:
  bool operator()(std::int64_t done, std::int64_t total) {
    if (KeyboardInput::TakeWaitingCtrlC()) return false;
    const auto percent = static_cast<int>(total > 0 ? done * 100 / total : 100);
    if (percent != shown_ && done < total) {
      shown_ = percent;
      WriteRow(ProgressRow, "     Reading: ", Cp437(std::to_string(percent) + "%"));
      Toolkit::Present();
    }
    return true;
  }

 private:
  int shown_ = -1;
};

// What goes below the name; nothing when the program is to end (Ctrl+C while reading).
std::optional<ProgramEnd> WriteBody(const Subject& subject, DatabaseSet& databases) {
  const Probed probe = subject.Probe();
  if (!probe.Error.empty()) {
    WriteRow(FirstRow + 1, "       Error: ", DisplayName(probe.Error));
    return std::nullopt;
  }
  if (!probe.Image) {
    // No image, but hashed whole and matched where a database could hold it (a prototype of
    // an odd size, chip firmware).
    const std::optional<CartInfoRecord> whole = subject.AsWholeFile();
    if (!whole || whole->Identity.Size <= 0 || whole->Identity.Size > MaxMemberSize ||
        !MayMatch(databases.Numbers(), whole->Identity.Size, 0)) {
      WriteRow(FirstRow + 1, " File Format: ", Cp437(probe.FormatName));
      return std::nullopt;
    }
    Progress progress;
    ImageReadResult read =
        subject.Read(*whole, databases.Numbers(),
                     HashPlanFor(databases.Numbers(), whole->Identity.Size, 0), std::ref(progress));
    if (read.What == ReadOutcome::Stopped) return CtrlBreakEnd();
    WriteRow(ProgressRow, "", U"");
    // The design's row once the file is read, the hashes and the match below it.
    WriteRow(FirstRow + 1, " File Format: ", Cp437(probe.FormatName));
    if (read.What == ReadOutcome::Failed) {
      WriteRow(FirstRow + 2, "       Error: ", DisplayName(read.Error));
      return std::nullopt;
    }
    const ImageHashes& hashes = read.Made.Hashes;
    WriteRow(FirstRow + 2, "       CRC32: ", Cp437(Crc32Text(hashes.Image.Crc32)));
    WriteRow(FirstRow + 3, "       SHA-1: ", Cp437(Sha1Text(hashes.Image.Sha1)));
    const std::optional<DatabaseMatch> m = databases.Match(hashes);
    if (!m) {
      WriteRow(FirstRow + 4, "    Database: ", Cp437("not found"));
    } else {
      WriteRow(FirstRow + 4, "    Database: ", DisplayName(m->Name), true);
      WriteRow(FirstRow + 5, "        From: ", DisplayName(m->Database), true);
      WriteRow(FirstRow + 6, "      Status: ",
               Cp437(m->BadDump    ? "bad dump"
                     : m->Verified ? "verified"
                                   : "CRC-32 only"));
    }
    return std::nullopt;
  }
  const CartInfoRecord& image = *probe.Image;
  DetailsFacts facts;
  facts.Info = image;
  const std::vector<Database>& dbs = databases.Databases();
  const HashPlan plan = HashPlanFor(dbs, image.Identity.Size - image.HeaderSize, image.HeaderSize);
  Progress progress;
  ImageReadResult read = subject.Read(image, dbs, plan, std::ref(progress));
  if (read.What == ReadOutcome::Stopped) return CtrlBreakEnd();
  if (read.What == ReadOutcome::Failed) {
    WriteRow(FirstRow + 1, "       Error: ", DisplayName(read.Error));
    // The share read so far is no longer news beside the error.
    WriteRow(ProgressRow, "", U"");
    return std::nullopt;
  }
  facts.Digest = std::move(read.Made);
  facts.DatabasesRead = !dbs.empty();
  facts.Match = MatchImage(dbs, facts.Digest.Hashes);
  facts.Errors = databases.Errors();
  facts.PartSet = subject.PartSet();
  int row = FirstRow + 1;
  for (const DetailsRow& r : DetailsRows(facts)) WriteRow(row++, r);
  return std::nullopt;
}

std::optional<ProgramEnd> Show(const Subject& subject, DatabaseSet& databases) {
  ScreenWriter::HideCursor();

  const std::u32string name = DisplayName(subject.Name());
  ToolkitWindow window;
  window.SetFrame(DetailsX1, DetailsY1, DetailsX2, DetailsY2, FrameStyle::SingleDouble);
  window.SetCloseIcon(true);
  const auto nameRoom =
      static_cast<std::size_t>(std::max(0, window.TitleRoom() - static_cast<int>(TitleEnd.size())));
  window.SetTitle(ShortenMiddle(name, nameRoom) + std::u32string(TitleEnd));
  window.SetRestoreOnRemove(true);
  if (DisplayAdapter::IsColourDisplay())
    window.SetColours(FrameColour, InteriorColour, TitleColour, CloseIconColour);
  window.Draw();

  ScreenWriter::WriteCentred(InteriorHeight, PromptColour, " Press any key to continue ");
  WriteRow(FirstRow, "   File Name: ", name, true);
  if (std::optional<ProgramEnd> end = WriteBody(subject, databases)) return end;

  WaitForAnyKey(window);

  window.Remove();
  ScreenWriter::CursorToOrigin();
  KeyboardInput::FlushKeys();
  return std::nullopt;
}

}  // namespace

std::optional<ProgramEnd> ShowDetails(const FileEntry& entry, DatabaseSet& databases) {
  return Show(FileSubject(entry), databases);
}

std::optional<ProgramEnd> ShowMemberDetails(const std::string& archivePath,
                                            const ArchiveListing& listing,
                                            const ArchiveMember& member, DatabaseSet& databases) {
  return Show(MemberSubject(archivePath, listing, member), databases);
}

}  // namespace vornis
