#include "tests/e2e/vornis_screen.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace vornis::e2e {

namespace {

// Rows of the list inside the browser window (between its top border and the message line).
constexpr int ListFirstRow = 3;
constexpr int ListLastRow = 21;

std::size_t Cells(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

struct Found {
  int Row;
  int Col;
  std::string Label;
};

std::vector<Found> FindLabels(const TerminalScreen& t, const std::vector<std::string>& labels) {
  std::vector<Found> found;
  for (const std::string& label : labels) {
    const int len = static_cast<int>(Cells(label));
    bool done = false;
    for (int row = ListFirstRow; row <= ListLastRow && !done; ++row)
      for (int col = 1; col + len - 1 <= 80 && !done; ++col) {
        if (TextAt(t, col, row, len) != label) continue;
        const bool alone = (col == 1 || TextAt(t, col - 1, row, 1) == " ") &&
                           (col + len > 80 || TextAt(t, col + len, row, 1) == " ");
        if (alone) {
          found.push_back({row, col, label});
          done = true;
        }
      }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.Row, a.Col) < std::tie(b.Row, b.Col);
  });
  return found;
}

}  // namespace

SessionOptions VornisIn(const TempDir& dir) {
  SessionOptions o;
  o.Program = VORNIS_E2E_PROGRAM;
  o.WorkDir = dir.Path();
  return o;
}

std::string TextAt(const TerminalScreen& t, int col, int row, int len, Origin o) {
  return t.Text(col + o.X, row + o.Y, len);
}

TermCell CellAt(const TerminalScreen& t, int col, int row, Origin o) {
  return t.At(col + o.X, row + o.Y);
}

int RunAttr(const TerminalScreen& t, int col, int row, int len, Origin o) {
  const int first = DosAttr(CellAt(t, col, row, o));
  for (int c = col + 1; c < col + len; ++c)
    if (DosAttr(CellAt(t, c, row, o)) != first) return -1;
  return first;
}

bool MainScreenShown(const TerminalScreen& t, Origin o) {
  return TextAt(t, 12, 24, 55, o) == StatusLineText && TextAt(t, 1, 2, 1, o) == "╔" &&
         TextAt(t, 80, 23, 1, o) == "╝" && TextAt(t, 1, 25, 80, o) == [] {
           std::string s;
           for (int i = 0; i < 80; ++i) s += "▒";
           return s;
         }();
}

std::vector<std::string> ListedOrder(const TerminalScreen& t,
                                     const std::vector<std::string>& labels) {
  std::vector<std::string> out;
  for (const Found& f : FindLabels(t, labels)) out.push_back(f.Label);
  return out;
}

std::string Highlighted(const TerminalScreen& t, const std::vector<std::string>& labels) {
  using Look = std::tuple<int, int, bool, bool>;
  std::map<Look, std::vector<std::string>> byLook;
  for (const Found& f : FindLabels(t, labels)) {
    const TermCell c = t.At(f.Col, f.Row);
    byLook[Look{c.Fg, c.Bg, c.Reverse, c.Bold}].push_back(f.Label);
  }
  if (byLook.size() != 2) return {};
  for (const auto& [look, names] : byLook)
    if (names.size() == 1) return names[0];
  return {};
}

bool Settle(PtySession& s, Origin o) {
  const std::u32string now = TopRow(s.Screen(), o);
  return s.WaitFor([&](const TerminalScreen& t) { return TopRow(t, o) != now; }, 2s);
}

std::optional<Origin> WaitForCentredIn120x40(PtySession& s) {
  Origin at;
  const bool shown = s.WaitFor([&](const TerminalScreen& t) {
    for (int y : {7, 8})
      if (MainScreenShown(t, Origin{20, y})) {
        at = Origin{20, y};
        return true;
      }
    return false;
  });
  if (!shown) return std::nullopt;
  return at;
}

bool Select(PtySession& s, const std::string& label, const std::vector<std::string>& labels) {
  for (std::size_t i = 0; i <= labels.size(); ++i) {
    const std::string now = Highlighted(s.Screen(), labels);
    if (now == label) {
      Settle(s);
      return true;
    }
    s.Press(Key::Right);
    if (!s.WaitFor([&](const TerminalScreen& t) {
          const std::string h = Highlighted(t, labels);
          return !h.empty() && h != now;
        }))
      return false;
  }
  return false;
}

std::string Snapshot(const TerminalScreen& t, int first, int last, Origin o) {
  std::string out;
  for (int row = first; row <= last; ++row)
    for (int col = 1; col <= 80; ++col) {
      const TermCell c = CellAt(t, col, row, o);
      out += Utf8(c.Chars.empty() ? U" " : c.Chars);
      out += static_cast<char>(c.Fg & 0xFF);
      out += static_cast<char>(c.Bg & 0xFF);
      out += static_cast<char>(c.Bold | c.Underline << 1 | c.Reverse << 2 | c.Blink << 3);
    }
  return out;
}

std::u32string TopRow(const TerminalScreen& t, Origin o) {
  std::u32string row;
  for (int col = 1; col <= 80; ++col) row += CellAt(t, col, 1, o).Glyph();
  return row;
}

std::size_t LeftTurn(const std::u32string& before, const std::u32string& after) {
  if (before.size() != after.size()) return 0;
  for (std::size_t k = 1; k < before.size(); ++k)
    if (before.substr(k) + before.substr(0, k) == after) return k;
  return 0;
}

}  // namespace vornis::e2e
