#pragma once
// Runs a program in a pseudo-terminal as a user would, reading what it draws through a terminal
// emulator. Every wait has a deadline and reads the program's output meanwhile, so a program
// that fills the terminal never stalls; no wait sleeps for a fixed time. The child is killed
// (with its whole process group) when the session ends, however the test ends.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/terminal_screen.h"

namespace vornis::e2e {

using namespace std::chrono_literals;

// The emulator's view, as the scenarios name it.
using test::Alt;
using test::Ctrl;
using test::DosAttr;
using test::DosColour;
using test::Key;
using test::NoMod;
using test::Shift;
using test::TermCell;
using test::TerminalScreen;
using test::Utf8;

// Deadline of a wait: long enough for a loaded two-core machine under the sanitizers; a passing
// test never waits for it.
inline constexpr std::chrono::milliseconds DefaultDeadline = 10s;

struct SessionOptions {
  std::string Program;
  std::vector<std::string> Args;
  std::string WorkDir = ".";
  int Cols = 80;
  int Rows = 25;
  std::string Term = "xterm-256color";
  // Environment changes on top of the test's own environment. LINES, COLUMNS, NO_COLOR and
  // ESCDELAY are removed unless set here, and LC_ALL is C.UTF-8, so the outside cannot change
  // what the program draws.
  std::vector<std::pair<std::string, std::string>> Env;
  // Run as this user (and its group as the same number); needs the test to run as root.
  std::optional<uid_t> RunAs;
};

struct ExitStatus {
  bool Exited = false;  // ended by exit (Code), else by a signal (Signal)
  int Code = 0;
  int Signal = 0;
};

class PtySession {
 public:
  explicit PtySession(const SessionOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // False when the program could not be started; Error() says why.
  bool Started() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }
  pid_t Pid() const { return pid_; }

  const TerminalScreen& Screen() const { return screen_; }

  // Keys as the terminal sends them.
  void Press(Key key, unsigned mods = NoMod);
  // The key count times, all in one write, as a held key or a paste of keys arrives.
  void PressRepeated(Key key, int count, unsigned mods = NoMod);
  void Type(std::string_view utf8, unsigned mods = NoMod);
  void Alt(char letter) { Type(std::string_view(&letter, 1), vornis::e2e::Alt); }
  void Ctrl(char letter) { Type(std::string_view(&letter, 1), vornis::e2e::Ctrl); }
  void SendRaw(std::string_view bytes);
  // A click (button 1 left, 3 right, 4 and 5 the wheel) on a cell of the terminal.
  void Click(int col, int row, int button = 1) { screen_.Click(col, row, button); }

  // Reads the program's output until pred holds (true) or the deadline passes or the program
  // has ended with pred still false (false).
  bool WaitFor(const std::function<bool(const TerminalScreen&)>& pred,
               std::chrono::milliseconds deadline = DefaultDeadline);
  // Waits for the program to end, reading its output to the last byte. nullopt on timeout.
  std::optional<ExitStatus> WaitExit(std::chrono::milliseconds deadline = DefaultDeadline);
  bool Running();

  // Changes the terminal's size as a window resize does: the kernel sends SIGWINCH.
  void Resize(int cols, int rows);
  // The terminal's modes as the program left them (also after it ended).
  std::optional<termios> Termios() const;
  // Bytes the program has written to the terminal so far.
  std::uint64_t BytesRead() const { return bytesRead_; }
  // The screen, for failure messages.
  std::string Dump() const { return screen_.Dump(); }

  // Ends the program at once (SIGKILL to its process group) and reaps it.
  void Kill();

 private:
  // Reads what is there now; false when nothing was there.
  bool Drain();
  // Waits until output arrives, the child ends or the time is up.
  void WaitReadable(std::chrono::milliseconds timeout);
  bool Reap(bool block);
  void WriteAll(std::string_view bytes);

  TerminalScreen screen_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open so the terminal's modes outlive the program
  int pidfd_ = -1;
  std::optional<ExitStatus> status_;
  std::uint64_t bytesRead_ = 0;
  std::string error_;
};

// A failure message: what was awaited and the screen as it stood.
std::string Explain(const PtySession& session, std::string_view what);

}  // namespace vornis::e2e
