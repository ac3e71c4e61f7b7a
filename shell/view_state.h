#pragma once
// What the program keeps between runs: the view last chosen (columns or long names) and, once
// the user has chosen one, the sort order. Nothing else. One small text file,
// $XDG_STATE_HOME/vornis/state (~/.local/state/vornis/state when unset):
//
//   view=long
//   sort=size descending
//
// read at start and written safely (a temporary file renamed over it) whenever the choice
// changes. A file that cannot be read or does not hold these lines is ignored, with one line
// that says so.

#include <optional>
#include <string>

#include "browser/sort_order.h"
#include "common/result.h"

namespace vornis {

struct ViewState {
  bool LongNames = false;
  std::optional<SortOrder> Order;  // set only once the user chose one
  friend bool operator==(const ViewState&, const ViewState&) = default;
};

// The state file's path from the environment; empty when neither XDG_STATE_HOME (absolute)
// nor HOME names a place.
std::string StateFilePath();

struct StateRead {
  ViewState State;
  std::string Warning;  // not empty: the file was there but not taken, and why (one line)
};

// The path as it may be printed: controls shown as '?', so it cannot steer the terminal.
std::string PrintableStatePath(const std::string& path);

// A missing file is the default state without a warning.
StateRead ReadViewState(const std::string& path);

// Writes state to path through a temporary file in its folder, making the folders (mode 0700)
// where they are missing; Failed with the reason when it could not.
Status WriteViewState(const std::string& path, const ViewState& state);

// The text of the file, and the state a text holds (nothing when it is not one).
std::string ViewStateText(const ViewState& state);
std::optional<ViewState> ParseViewState(const std::string& text);

}  // namespace vornis
