#include "shell/archive_source.h"

#include <ctime>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "browser/dir_reader.h"

namespace vornis {
namespace {

// The path as it is listed: only the parts that name something.
std::string Shown(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (part.empty() || part == "." || part == "..") continue;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// The DOS times of many members. The system's local time looks at the time zone's file again on
// every call, which for a hundred thousand members costs more than the rest of the listing; the
// offset from UTC is asked once for each half hour that occurs (zones change their offsets on
// the half hour at the finest) and the rest is plain arithmetic.
class DosTimes {
 public:
  std::uint32_t Of(std::time_t t) {
    const std::time_t half = t >= 0 ? t / 1800 : (t - 1799) / 1800;
    auto at = offsets_.find(half);
    if (at == offsets_.end()) {
      std::tm local{};
      if (!localtime_r(&t, &local)) return PackDosTime(t);
      at = offsets_.emplace(half, local.tm_gmtoff).first;
    }
    const std::time_t shifted = t + static_cast<std::time_t>(at->second);
    std::tm tm{};
    if (!gmtime_r(&shifted, &tm)) return PackDosTime(t);
    return PackDosTime(tm);
  }

 private:
  std::unordered_map<std::time_t, long> offsets_;
};

}  // namespace

ArchiveSource::ArchiveSource(std::string path, ArchiveListing listing)
    : path_(std::move(path)), listing_(std::move(listing)) {
  shown_.reserve(listing_.Members.size());
  times_.reserve(listing_.Members.size());
  DosTimes dos;
  for (const ArchiveMember& m : listing_.Members) {
    shown_.push_back(Shown(m.Path));
    times_.push_back(dos.Of(m.Time));
  }
}

EntryTable ArchiveSource::List(const std::string& folder) {
  // Folders made from paths have no date of their own: the earliest a listing shows.
  const std::uint32_t noDate = PackDosTime(0);
  EntryTable table;
  table.Add("..", EntryStat{0, noDate, AttrDirectory});
  std::vector<std::size_t> files;
  std::unordered_set<std::string_view> folders;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const std::string& p = shown_[i];
    if (p.empty() || !p.starts_with(folder)) continue;
    const std::string_view rest = std::string_view(p).substr(folder.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      files.push_back(i);
    } else if (const std::string_view sub = rest.substr(0, slash); folders.insert(sub).second) {
      table.Add(sub, EntryStat{0, noDate, AttrDirectory});
    }
  }
  for (const std::size_t i : files) {
    const ArchiveMember& m = listing_.Members[i];
    const std::string_view name = std::string_view(shown_[i]).substr(folder.size());
    const std::uint8_t hidden = name.starts_with('.') ? AttrHidden : 0;
    table.Add(name, EntryStat{m.Size, times_[i], static_cast<std::uint8_t>(AttrArchive | hidden)});
  }
  return table;
}

const ArchiveMember* ArchiveSource::Find(const std::string& folder, const std::string& name) const {
  const std::string wanted = folder + name;
  for (std::size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i] == wanted) return &listing_.Members[i];
  return nullptr;
}

std::shared_ptr<EntrySource> OpenArchive(const FileEntry& entry) {
  if ((entry.Attr & (AttrDirectory | AttrSystem | AttrVolumeLabel)) != 0) return nullptr;
  ArchiveListing listing = ListArchive(entry.Name);
  if (!listing.IsArchive) return nullptr;
  return std::make_shared<ArchiveSource>(entry.Name, std::move(listing));
}

}  // namespace vornis
