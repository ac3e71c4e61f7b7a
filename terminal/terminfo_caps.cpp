/*
 * Queries the terminfo entry already loaded in the process and copies the answers into a plain
 * struct. FromCurrentTerminal needs setupterm to have succeeded first, since each lookup reads the
 * global cur_term. Strings sent as they stand go through Fixed, which strips padding; those with
 * parameters come straight from TerminfoString.
 */
#include "terminal/terminfo_caps.h"

#include <term.h>
#undef move

namespace vornis {
namespace {

std::string Fixed(const char* name) {
  return Unpadded(TerminfoString(name));
}

bool Flag(const char* name) {
  // tigetflag gives 0 for an absent flag and -1 for a name that is no boolean capability; both
  // read as false.
  return tigetflag(const_cast<char*>(name)) > 0;
}

int Number(const char* name) {
  const int n = tigetnum(const_cast<char*>(name));
  // Folds tigetnum's -2 (not a numeric capability) into -1, so callers test one value for
  // "unknown".
  return n >= 0 ? n : -1;
}

}  // namespace

std::string Unpadded(std::string value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // "A$<5>B" becomes "AB": i lands on '>' and the loop's ++i steps past it. A "$<" with no '>'
    // after it is kept literally.
    if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
      const std::size_t end = value.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

std::string TerminfoString(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  // tigetstr has two failure values, null and (char*)-1; neither may reach the std::string
  // constructor.
  if (!value || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

TerminfoCaps TerminfoCaps::FromCurrentTerminal() {
  TerminfoCaps c;
  c.Clear = Fixed("clear");
  c.Home = Fixed("home");
  c.Sgr0 = Fixed("sgr0");
  c.Bold = Fixed("bold");
  c.Reverse = Fixed("rev");
  c.Underline = Fixed("smul");
  c.OrigPair = Fixed("op");
  c.Smcup = Fixed("smcup");
  c.Rmcup = Fixed("rmcup");
  c.Smkx = Fixed("smkx");
  c.Rmkx = Fixed("rmkx");
  c.Civis = Fixed("civis");
  c.Cnorm = Fixed("cnorm");
  c.Dch1 = Fixed("dch1");
  c.Smdc = Fixed("smdc");
  c.Smam = Fixed("smam");
  c.Rmam = Fixed("rmam");
  c.Ich1 = Fixed("ich1");
  c.Smir = Fixed("smir");
  c.Rmir = Fixed("rmir");
  c.Smm = Fixed("smm");
  c.Be = Fixed("BE");
  c.Bd = Fixed("BD");
  c.Cub1 = Fixed("cub1");
  c.Cuf1 = Fixed("cuf1");
  c.Ed = Fixed("ed");
  c.Cr = Fixed("cr");
  c.Cud1 = Fixed("cud1");
  c.Dl1 = Fixed("dl1");
  c.Il1 = Fixed("il1");
  c.Ind = Fixed("ind");
  c.Ri = Fixed("ri");
  // From here padding stays in, so tiparm's result still has to pass through Unpadded before it is
  // written.
  c.Cup = TerminfoString("cup");
  c.Hpa = TerminfoString("hpa");
  c.Vpa = TerminfoString("vpa");
  c.Cuf = TerminfoString("cuf");
  c.Ech = TerminfoString("ech");
  c.Dch = TerminfoString("dch");
  c.Ich = TerminfoString("ich");
  c.Dl = TerminfoString("dl");
  c.Il = TerminfoString("il");
  c.Csr = TerminfoString("csr");
  c.Setaf = TerminfoString("setaf");
  c.Setab = TerminfoString("setab");
  c.Setf = TerminfoString("setf");
  c.Setb = TerminfoString("setb");
  c.AutoMargins = Flag("am");
  c.BackColourErase = Flag("bce");
  c.MoveInStandout = Flag("msgr");
  c.Colours = Number("colors");
  c.Pairs = Number("pairs");
  c.Lines = Number("lines");
  c.Columns = Number("cols");
  return c;
}

}  // namespace vornis
