#pragma once
// What the terminal can do, read from its terminfo entry once when the session opens: the
// strings the session and the painter send (padding left out, since it is only a delay) and
// the flags and numbers that decide how. Only libtinfo is used; curses' screen library is not.

#include <string>

namespace vornis {

struct TerminfoCaps {
  // Fixed strings: empty where the terminal has none.
  std::string Clear, Home, Sgr0, Bold, Reverse, Underline, OrigPair, Smcup, Rmcup, Smkx, Rmkx,
      Civis, Cnorm, Dch1, Smdc, Smam, Rmam, Ich1, Smir, Rmir, Smm, Be, Bd, Cub1, Cuf1, Cr, Cud1, Ed,
      Dl1, Il1, Ind, Ri;
  // Strings with parameters, as terminfo has them (for tiparm): empty where there are none.
  std::string Cup, Hpa, Vpa, Cuf, Ech, Dch, Ich, Dl, Il, Csr, Setaf, Setab, Setf, Setb;
  bool AutoMargins = false;      // am: writing the last column moves the cursor on
  bool BackColourErase = false;  // bce: erasing fills with the background colour in force
  bool MoveInStandout = false;   // msgr: the cursor may move with video modes on
  int Colours = -1;              // colors
  int Pairs = -1;                // pairs
  int Lines = -1;                // lines and cols, for a terminal that does not say its size
  int Columns = -1;

  // The entry curses' setupterm loaded last (cur_term).
  static TerminfoCaps FromCurrentTerminal();
};

// A capability as bytes to write: padding ($<5>) is only a delay, left out.
std::string Unpadded(std::string value);
// A string capability of the current terminal, padding left in; empty when it has none.
std::string TerminfoString(const char* name);

}  // namespace vornis
