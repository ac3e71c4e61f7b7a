/*
 * Keeps the chosen view and sort order in a small text file. ViewStateText and ParseViewState turn
 * the state into lines and back, and both use KeyNames, so that what one writes the other accepts.
 * ReadViewState falls back to the default state on trouble and puts the reason in a warning.
 * WriteViewState fills a temporary file and commits it under the real name only after each earlier
 * step has succeeded.
 */
#include "shell/view_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/posix_io.h"
#include "convert/safe_writer.h"

namespace vornis {
namespace {

// The file is a few bytes; anything larger is not one.
constexpr std::size_t MaxStateSize = 4096;

// Used in both directions. A new sort key needs a row here: without one, ViewStateText would write
// a direction with no "sort=" before it, and ParseViewState would refuse the whole file.
constexpr std::array<std::pair<SortKey, std::string_view>, 5> KeyNames{{
    {SortKey::Natural, "natural"},
    {SortKey::Name, "name"},
    {SortKey::Ext, "extension"},
    {SortKey::Size, "size"},
    {SortKey::Time, "time"},
}};

// Splits at the first blank: "size descending" gives the key "size" and the direction
// "descending". A second blank would become part of the direction, which then matches neither
// word.
std::optional<SortOrder> ParseOrder(std::string_view value) {
  const std::size_t blank = value.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view key = value.substr(0, blank), direction = value.substr(blank + 1);
  SortOrder order;
  if (direction == "descending") {
    order.Descending = true;
  } else if (direction != "ascending") {
    return std::nullopt;
  }
  for (const auto& [k, name] : KeyNames)
    if (key == name) {
      order.Key = k;
      return order;
    }
  return std::nullopt;
}

// Makes each missing folder of path's directory, mode 0700. 0 or an errno.
int MakeFolders(const std::string& path) {
  // The search starts at 1 to pass the root's slash, and the file name is left out as no slash
  // follows it: "/a/b/state" makes "/a", then "/a/b".
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

}  // namespace

// Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable. The cast is needed for that:
// where char is signed, those bytes are negative and would count as below 0x20.
std::string PrintableStatePath(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// A relative value is passed over like an unset one. On an empty path ReadViewState gives the
// default state and WriteViewState fails.
std::string StateFilePath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/vornis/state";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/vornis/state";
  return {};
}

std::string ViewStateText(const ViewState& state) {
  std::string text = state.LongNames ? "view=long\n" : "view=columns\n";
  if (state.Order) {
    for (const auto& [k, name] : KeyNames)
      if (k == state.Order->Key) text += "sort=" + std::string(name);
    text += state.Order->Descending ? " descending\n" : " ascending\n";
  }
  return text;
}

// One line out of place refuses the whole text, so a state is never half taken. The view must
// appear exactly once and the sort order at most once, in either order.
std::optional<ViewState> ParseViewState(const std::string& text) {
  ViewState state;
  bool view = false;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // A last line without a newline counts too; from then lands past the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(from, end - from);
    from = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line == "view=long" || line == "view=columns") {
      if (view) return std::nullopt;
      view = true;
      state.LongNames = line == "view=long";
    } else if (line.starts_with("sort=") && !state.Order) {
      state.Order = ParseOrder(line.substr(5));
      if (!state.Order) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!view) return std::nullopt;
  return state;
}

StateRead ReadViewState(const std::string& path) {
  StateRead read;
  if (path.empty()) return read;
  // Sets only the warning, so the state returned with it is still the default.
  const auto fault = [&](std::string_view why) {
    read.Warning = "vornis: " + PrintableStatePath(path) + ": " + std::string(why) +
                   "; the view kept there is not used";
    return read;
  };
  // Only a regular file is opened, without waiting on anything else of that name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? read : fault(std::strerror(errno));
  UniqueFd file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fault(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fault("not a regular file");
  if (static_cast<std::size_t>(st.st_size) > MaxStateSize) return fault("too large");
  // One byte more than the limit, so a file that grew after fstat is noticed when got reaches
  // 4097. It also leaves room for at least one byte at each read, so 0 can only mean the end of
  // the file.
  std::string text(MaxStateSize + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fault(std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > MaxStateSize) return fault("too large");
  }
  text.resize(got);
  const std::optional<ViewState> state = ParseViewState(text);
  if (!state) return fault("not understood");
  read.State = *state;
  return read;
}

Status WriteViewState(const std::string& path, const ViewState& state) {
  if (path.empty())
    return FailedWith("no place to keep it (neither XDG_STATE_HOME nor HOME is set)");
  if (const int err = MakeFolders(path); err != 0) return FailedWith(std::strerror(err));
  // The path must hold a slash, as those from StateFilePath do: the part before it is the folder,
  // the part after it the name for Commit.
  const std::size_t slash = path.rfind('/');
  WriteDirectory dir;
  if (const int err = dir.Open(path.substr(0, slash)); err != 0)
    return FailedWith(std::strerror(err));
  TempFileWriter writer;
  const std::string text = ViewStateText(state);
  // Each step runs only if the one before it succeeded, so err keeps the first failure for the
  // message.
  int err = writer.Create(0600, dir);
  if (err == 0)
    err = writer.WriteAll(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (err == 0) err = writer.Finish();
  if (err == 0) err = writer.Commit(path.substr(slash + 1));
  if (err != 0) {
    writer.Abandon();
    return FailedWith(std::strerror(err));
  }
  return Succeeded();
}

}  // namespace vornis
