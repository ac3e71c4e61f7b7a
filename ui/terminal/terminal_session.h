#pragma once
// The terminal console itself, opened on any pair of terminal file descriptors, so tests can
// run it on a pseudo-terminal. The program opens it through OpenTerminalConsole.
//
// Invariants: input is read by us (poll and read on inFd) and decoded by KeyDecoder; curses
// never reads a byte. Output goes through curses only, from cells made safe by ShowCell, so no
// byte of a cell can become a control sequence. Only cells whose shown form changed are handed
// to curses, which in turn sends only what differs on the terminal.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <termios.h>

#include "ui/console.h"
#include "ui/terminal/cell_style.h"
#include "ui/terminal/key_decoder.h"

struct screen;  // curses' SCREEN

namespace vornis {

// The notice shown while the terminal is smaller than the screen.
inline constexpr const char* TooSmallNotice = "Vornis needs a terminal of at least 80 x 25.";

class TerminalSession final : public Console {
 public:
  // Starts curses on the terminal (alternate screen, keypad on, echo off, raw input) and
  // installs the restore hooks and signal handlers. Null with a reason in error on failure,
  // before anything was sent to the terminal.
  // With mouse, the terminal reports clicks and the wheel (SGR reporting) while the session has
  // it.
  static std::unique_ptr<TerminalSession> Open(int inFd, int outFd, const char* termType,
                                               std::string& error, bool mouse = true);
  ~TerminalSession() override;

  void Present(const Screen& screen) override;
  bool WaitForKey(int timeoutMs) override;
  KeyCode TakeKey() override;
  const std::string& LastPaste() const override { return decoder_.LastPaste(); }
  const MouseEvent& LastMouse() const override { return mouse_; }
  void FlushInput() override;
  bool CanShowColour() const override { return depth_ != ColourDepth::Monochrome; }

  // Gives the terminal back: normal modes, cursor visible, main screen. Safe to call twice.
  void Close();

 private:
  TerminalSession(int inFd, int outFd, KeyDecoder decoder);

  // Ctrl+Z: stops the process with the terminal given back; takes it again on return.
  void Suspend();
  // After a continue: terminal modes set again, everything redrawn.
  void Resume();
  // A terminfo string (or bytes of the same kind) for the terminal.
  void Send(const std::string& bytes);
  // Reads what the terminal has sent, at most rounds reads; false when input was left unread.
  bool ReadAvailable(int rounds = 64);
  void CheckSize();
  void Redraw();  // everything again, from the last presented screen
  // Brings the terminal to screen; before is what was presented last, or null when the
  // terminal must be drawn whole.
  void Draw(const Screen& screen, const Screen* before);
  void DrawCell(int x, int y, const ShownCell& cell);
  // Row y of the screen moved left by one cell and added one (MovedLeftByOne): sends that as
  // the terminal's delete-character and the new cell. False, with nothing sent, where the
  // terminal has no delete-character.
  bool SendLeftShift(int y, const ShownCell& added);
  // What sets the terminal's video modes and colours to these, from what curses last set
  // (nothing when they are already set); curses notes them as set.
  static std::string AttributeBytes(std::uint32_t attrs, short pair);
  // The video modes and colour pair of a cell in curses' terms.
  void LookOf(std::uint8_t attr, std::uint32_t& attrs, short& pair);
  // Where the cursor goes for this screen: (terminal row, column, shown).
  struct CursorSpot {
    int Y = 0;
    int X = 0;
    bool Shown = false;
    friend bool operator==(const CursorSpot&, const CursorSpot&) = default;
  };
  CursorSpot CursorFor(const Screen& screen) const;
  void PlaceCursor(const Screen& screen);
  short PairFor(int fg, int bg);
  [[noreturn]] void HangUp();
  // While the terminal is too small, drops every decoded key but the ways out.
  void DropBlindKeys();

  int inFd_;
  int outFd_;
  termios inModes_{};
  termios outModes_{};
  screen* curses_ = nullptr;
  std::FILE* outFile_ = nullptr;
  std::FILE* inFile_ = nullptr;
  bool open_ = false;
  std::string pasteOn_;  // bracketed paste on and off, or empty
  std::string pasteOff_;
  std::string mouseOn_;  // mouse reporting on and off, or empty
  std::string mouseOff_;
  MouseEvent mouse_;             // the last report, in the screen's cells
  std::string clearOnGiveBack_;  // the clear, on a terminal without an alternate screen
  std::string deleteChar_;       // delete one character, or empty where it cannot be used

  KeyDecoder decoder_;

  ColourDepth depth_ = ColourDepth::Monochrome;
  std::map<int, short> pairs_;
  int nextPair_ = 1;
  bool whiteOnBlackIsPairZero_ = false;

  int rows_ = 0;
  int cols_ = 0;
  int originX_ = 0;  // where column 1, row 1 of the screen is on the terminal (0-based)
  int originY_ = 0;
  bool tooSmall_ = false;
  bool fresh_ = false;  // the terminal shows what shown_ says
  std::optional<bool> cursorShown_;
  CursorSpot cursor_;  // where the last refresh left the cursor, which curses still believes
  Screen last_;
  std::array<ShownCell, ScreenWidth * ScreenHeight> shown_{};
};

}  // namespace vornis
