#include "terminal/painter.h"

#include <term.h>
#undef move

#include "common/utf8.h"

namespace vornis {
namespace {

constexpr std::string_view AnsiCup = "\x1b[%i%p1%d;%p2%dH";
constexpr std::string_view AnsiHpa = "\x1b[%i%p1%dG";
constexpr std::string_view AnsiVpa = "\x1b[%i%p1%dd";
constexpr std::string_view AnsiCuf = "\x1b[%p1%dC";
constexpr std::string_view AnsiEch = "\x1b[%p1%dX";

std::size_t Digits(int n) {
  std::size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

// The parameters of an SGR sequence (ESC [ digits and semicolons m), or empty for any other form.
std::string SgrParameters(const std::string& seq) {
  if (seq.size() < 4 || seq.compare(0, 2, "\x1b[") != 0 || seq.back() != 'm') return {};
  const std::string params = seq.substr(2, seq.size() - 3);
  if (params.empty() || params.find_first_not_of("0123456789;") != std::string::npos) return {};
  return params;
}

// setaf and setab as xterm and its kin have them: 3n or 4n below 8, 9n or 10n below 16, the
// indexed form above.
constexpr std::string_view AnsiSetaf =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
constexpr std::string_view AnsiSetab =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

// Colour n (0-15) by setaf, setab, setf or setb. The ECMA-48 forms are formatted here, without
// tiparm, which takes thousands of instructions a call, 32 times at every start.
std::string Colour(const std::string& cap, int n) {
  if (cap.empty()) return {};
  const bool fg = cap == AnsiSetaf;
  if (fg || cap == AnsiSetab) {
    std::string out = "\x1b[";
    if (n < 8) {
      out += fg ? '3' : '4';
    } else {
      out += fg ? "9" : "10";
      n -= 8;
    }
    AppendDecimal(out, n);
    out += 'm';
    return out;
  }
  return Unpadded(tiparm(cap.c_str(), n));
}

// setf and setb number the colours with red and blue swapped against setaf and setab.
int SetfNumber(int ansi) {
  static constexpr int Swap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return Swap[ansi & 7] | (ansi & 8);
}

}  // namespace

void AppendDecimal(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(digits[--len]);
}

Painter::Painter(const TerminfoCaps& caps) : caps_(caps) {
  cupAnsi_ = Unpadded(caps.Cup) == AnsiCup;
  hpaAnsi_ = Unpadded(caps.Hpa) == AnsiHpa;
  vpaAnsi_ = Unpadded(caps.Vpa) == AnsiVpa;
  cufAnsi_ = Unpadded(caps.Cuf) == AnsiCuf;
  echAnsi_ = Unpadded(caps.Ech) == AnsiEch;
  const bool ansiColours = !caps.Setaf.empty() && !caps.Setab.empty();
  canColour_ = ansiColours || (!caps.Setf.empty() && !caps.Setb.empty());
  const int count = caps.Colours >= 16 ? 16 : caps.Colours >= 8 ? 8 : 0;
  if (!canColour_) return;
  for (int c = 0; c < count; ++c) {
    fg_[static_cast<std::size_t>(c)] =
        ansiColours ? Colour(caps.Setaf, c) : Colour(caps.Setf, SetfNumber(c));
    bg_[static_cast<std::size_t>(c)] =
        ansiColours ? Colour(caps.Setab, c) : Colour(caps.Setb, SetfNumber(c));
    fgParam_[static_cast<std::size_t>(c)] = SgrParameters(fg_[static_cast<std::size_t>(c)]);
    bgParam_[static_cast<std::size_t>(c)] = SgrParameters(bg_[static_cast<std::size_t>(c)]);
  }
}

void Painter::SetSize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  row_ = col_ = -1;
}

void Painter::Forget() {
  row_ = col_ = -1;
  lookKnown_ = false;
}

void Painter::AppendCup(int row, int col) {
  if (cupAnsi_) {
    out_ += "\x1b[";
    AppendDecimal(out_, row + 1);
    out_ += ';';
    AppendDecimal(out_, col + 1);
    out_ += 'H';
  } else {
    out_ += Unpadded(tiparm(caps_.Cup.c_str(), row, col));
  }
}

void Painter::AppendHpa(int col) {
  if (hpaAnsi_) {
    out_ += "\x1b[";
    AppendDecimal(out_, col + 1);
    out_ += 'G';
  } else {
    out_ += Unpadded(tiparm(caps_.Hpa.c_str(), col));
  }
}

void Painter::AppendVpa(int row) {
  if (vpaAnsi_) {
    out_ += "\x1b[";
    AppendDecimal(out_, row + 1);
    out_ += 'd';
  } else {
    out_ += Unpadded(tiparm(caps_.Vpa.c_str(), row));
  }
}

void Painter::AppendCount(const std::string& cap, char final, int n) {
  const std::string unpadded = Unpadded(cap);
  if (unpadded == std::string("\x1b[%p1%d") + final) {
    out_ += "\x1b[";
    AppendDecimal(out_, n);
    out_ += final;
  } else {
    out_ += Unpadded(tiparm(cap.c_str(), n));
  }
}

void Painter::AppendCuf(int n) {
  if (cufAnsi_) {
    out_ += "\x1b[";
    AppendDecimal(out_, n);
    out_ += 'C';
  } else {
    out_ += Unpadded(tiparm(caps_.Cuf.c_str(), n));
  }
}

Painter::Move Painter::Best(int row, int col, std::size_t& cost) {
  if (row == row_ && col == col_) {
    cost = 0;
    return Move::None;
  }
  Move best = Move::Cup;
  cost = cupAnsi_ ? 4 + Digits(row + 1) + Digits(col + 1)
                  : Unpadded(tiparm(caps_.Cup.c_str(), row, col)).size();
  const auto consider = [&](Move m, std::size_t bytes) {
    if (bytes < cost) {
      best = m;
      cost = bytes;
    }
  };
  if (row == 0 && col == 0 && !caps_.Home.empty()) consider(Move::Home, caps_.Home.size());
  // Down a line: not from the terminal's last one, which it would scroll.
  const bool down = row == row_ + 1 && row_ >= 0 && row_ < rows_ - 1 && !caps_.Cud1.empty();
  if (col == 0 && !caps_.Cr.empty() && row_ >= 0) {
    if (row == row_) consider(Move::Cr, caps_.Cr.size());
    if (down) consider(Move::CrCud1, caps_.Cr.size() + caps_.Cud1.size());
  }
  if (col == col_ && col_ >= 0) {
    if (down) consider(Move::Cud1, caps_.Cud1.size());
    if (!caps_.Vpa.empty())
      consider(Move::Vpa,
               vpaAnsi_ ? 3 + Digits(row + 1) : Unpadded(tiparm(caps_.Vpa.c_str(), row)).size());
  }
  if (row == row_ && col_ >= 0) {
    if (!caps_.Hpa.empty())
      consider(Move::Hpa,
               hpaAnsi_ ? 3 + Digits(col + 1) : Unpadded(tiparm(caps_.Hpa.c_str(), col)).size());
    if (col == col_ + 1 && !caps_.Cuf1.empty()) consider(Move::Cuf1, caps_.Cuf1.size());
    if (col > col_ && !caps_.Cuf.empty())
      consider(Move::Cuf, cufAnsi_ ? 3 + Digits(col - col_)
                                   : Unpadded(tiparm(caps_.Cuf.c_str(), col - col_)).size());
    if (col == col_ - 1 && !caps_.Cub1.empty()) consider(Move::Cub1, caps_.Cub1.size());
  }
  return best;
}

std::size_t Painter::MoveCost(int row, int col) {
  std::size_t cost = 0;
  Best(row, col, cost);
  return cost;
}

void Painter::MoveTo(int row, int col) {
  std::size_t cost = 0;
  const Move m = Best(row, col, cost);
  if (m == Move::None) return;
  // Where moving with video modes on is not safe, they go off first (colours may stay).
  if (!caps_.MoveInStandout && lookKnown_ && (look_.Bold || look_.Reverse || look_.Underline)) {
    out_ += caps_.Sgr0;
    look_ = TermLook{};
  }
  switch (m) {
    case Move::None:
      break;
    case Move::Cup:
      AppendCup(row, col);
      break;
    case Move::Home:
      out_ += caps_.Home;
      break;
    case Move::Hpa:
      AppendHpa(col);
      break;
    case Move::Cuf1:
      out_ += caps_.Cuf1;
      break;
    case Move::Cuf:
      AppendCuf(col - col_);
      break;
    case Move::Cub1:
      out_ += caps_.Cub1;
      break;
    case Move::Vpa:
      AppendVpa(row);
      break;
    case Move::Cr:
      out_ += caps_.Cr;
      break;
    case Move::Cud1:
      out_ += caps_.Cud1;
      break;
    case Move::CrCud1:
      out_ += caps_.Cr;
      out_ += caps_.Cud1;
      break;
  }
  row_ = row;
  col_ = col;
}

void Painter::SetLook(const TermLook& want) {
  if (lookKnown_ && look_ == want) return;
  // Modes go off only all together (sgr0), which on most terminals resets the colours too: so
  // after it the colours count as the terminal's own, and are set again as needed.
  const bool off = !lookKnown_ || (look_.Bold && !want.Bold) || (look_.Reverse && !want.Reverse) ||
                   (look_.Underline && !want.Underline) || (want.Fg < 0 && look_.Fg >= 0) ||
                   (want.Bg < 0 && look_.Bg >= 0);
  if (off) {
    const bool hadColour = !lookKnown_ || look_.Fg >= 0 || look_.Bg >= 0;
    out_ += caps_.Sgr0;
    if (hadColour && (want.Fg < 0 || want.Bg < 0) && canColour_) out_ += caps_.OrigPair;
    look_ = TermLook{};
    lookKnown_ = true;
  }
  if (want.Bold && !look_.Bold) out_ += caps_.Bold;
  if (want.Reverse && !look_.Reverse) out_ += caps_.Reverse;
  if (want.Underline && !look_.Underline) out_ += caps_.Underline;
  const bool fg = want.Fg >= 0 && want.Fg < 16 && want.Fg != look_.Fg;
  const bool bg = want.Bg >= 0 && want.Bg < 16 && want.Bg != look_.Bg;
  const auto f = static_cast<std::size_t>(want.Fg);
  const auto b = static_cast<std::size_t>(want.Bg);
  if (fg && bg && !fgParam_[f].empty() && !bgParam_[b].empty()) {
    out_ += "\x1b[";
    out_ += fgParam_[f];
    out_ += ';';
    out_ += bgParam_[b];
    out_ += 'm';
  } else {
    if (fg) out_ += fg_[f];
    if (bg) out_ += bg_[b];
  }
  look_ = want;
}

bool Painter::CanScroll() const {
  const bool byLines =
      (!caps_.Dl1.empty() || !caps_.Dl.empty()) && (!caps_.Il1.empty() || !caps_.Il.empty());
  const bool byRegion = !caps_.Csr.empty() && !caps_.Ind.empty() && !caps_.Ri.empty();
  return byLines || byRegion;
}

void Painter::ScrollLines(int first, int last, int n) {
  const int count = n > 0 ? n : -n;
  const auto send = [&](const std::string& one, const std::string& many, char final) {
    if (count == 1 && !one.empty()) {
      out_ += one;
    } else if (!many.empty()) {
      AppendCount(many, final, count);
    } else {
      for (int i = 0; i < count; ++i) out_ += one;
    }
  };
  if ((!caps_.Dl1.empty() || !caps_.Dl.empty()) && (!caps_.Il1.empty() || !caps_.Il.empty())) {
    // Deleting lines pulls up everything below, inserting pushes it down again: what lies below
    // last comes back to its place, and the lines the move leaves are the inserted blanks.
    if (n > 0) {
      MoveTo(first, 0);
      send(caps_.Dl1, caps_.Dl, 'M');
      row_ = col_ = -1;
      MoveTo(last - count + 1, 0);
      send(caps_.Il1, caps_.Il, 'L');
    } else {
      MoveTo(last - count + 1, 0);
      send(caps_.Dl1, caps_.Dl, 'M');
      row_ = col_ = -1;
      MoveTo(first, 0);
      send(caps_.Il1, caps_.Il, 'L');
    }
  } else {
    // A scrolling region of those lines alone, scrolled at its edge, then the whole screen again.
    out_ += Unpadded(tiparm(caps_.Csr.c_str(), first, last));
    row_ = col_ = -1;
    MoveTo(n > 0 ? last : first, 0);
    for (int i = 0; i < count; ++i) out_ += n > 0 ? caps_.Ind : caps_.Ri;
    out_ += Unpadded(tiparm(caps_.Csr.c_str(), 0, rows_ - 1));
  }
  row_ = col_ = -1;
}

bool Painter::CanErase(const TermLook& look) const {
  if (caps_.Ech.empty() || look.Bold || look.Reverse || look.Underline) return false;
  return caps_.BackColourErase || (look.Fg < 0 && look.Bg < 0);
}

std::size_t Painter::EraseCost(int n) const {
  return echAnsi_ ? 3 + Digits(n) : Unpadded(tiparm(caps_.Ech.c_str(), n)).size();
}

void Painter::Erase(int n) {
  if (echAnsi_) {
    out_ += "\x1b[";
    AppendDecimal(out_, n);
    out_ += 'X';
  } else {
    out_ += Unpadded(tiparm(caps_.Ech.c_str(), n));
  }
}

void Painter::Put(char32_t ch, int width) {
  if (ch < 0x80)
    out_.push_back(static_cast<char>(ch));
  else
    AppendUtf8(out_, ch);
  if (col_ < 0) return;
  col_ += width;
  // At the right margin terminals differ (the cursor stays, wraps, or waits to wrap).
  if (col_ >= cols_) row_ = col_ = -1;
}

bool Painter::PutAtLowerRight(char32_t ch, int width, const TermLook& look, char32_t before,
                              const TermLook& beforeLook) {
  const int row = rows_ - 1;
  const int col = cols_ - width;
  if (!caps_.Rmam.empty() && !caps_.Smam.empty()) {
    // Without automatic margins for the one character, the cursor stays in the corner.
    MoveTo(row, col);
    SetLook(look);
    out_ += caps_.Rmam;
    Put(ch, width);
    out_ += caps_.Smam;
    row_ = col_ = -1;
    return true;
  }
  const bool insert =
      (!caps_.Smir.empty() && !caps_.Rmir.empty()) || !caps_.Ich1.empty() || !caps_.Ich.empty();
  if (!insert || width != 1 || col < 1) return false;
  // As curses does it: the corner's character one cell left of it, then the character that
  // belongs there inserted before it, which pushes it into the corner.
  MoveTo(row, col - 1);
  SetLook(look);
  Put(ch, 1);
  MoveTo(row, col - 1);
  SetLook(beforeLook);
  if (!caps_.Smir.empty() && !caps_.Rmir.empty()) {
    out_ += caps_.Smir;
    Put(before, 1);
    out_ += caps_.Rmir;
  } else {
    out_ += caps_.Ich1.empty() ? Unpadded(tiparm(caps_.Ich.c_str(), 1)) : caps_.Ich1;
    Put(before, 1);
  }
  row_ = col_ = -1;
  return true;
}

}  // namespace vornis
