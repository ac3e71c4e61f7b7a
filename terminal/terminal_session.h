#pragma once
// The terminal console itself, opened on any pair of terminal file descriptors, so tests can
// run it on a pseudo-terminal. The program opens it through OpenTerminalConsole.
//
// Invariants: input is read by us (poll and read on inFd) and decoded by KeyDecoder. Output is
// made by the Painter from terminfo's strings (libtinfo; curses' screen library is not used),
// from cells made safe by ShowCell, so no byte of a cell can become a control sequence. Only
// cells whose shown form changed are sent, and each present goes out in one write.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <termios.h>

#include "common/result.h"
#include "terminal/cell_style.h"
#include "terminal/key_decoder.h"
#include "terminal/painter.h"
#include "terminal/terminfo_caps.h"
#include "ui/console.h"

struct term;  // terminfo's TERMINAL

namespace vornis {

// The notice shown while the terminal is smaller than the screen.
inline constexpr const char* TooSmallNotice = "Vornis needs a terminal of at least 80 x 25.";

class TerminalSession final : public Console {
 public:
  // Takes the terminal (alternate screen, keypad on, echo off, raw input) and installs the
  // restore hooks and signal handlers. Failed, with the reason, before anything was sent to the
  // terminal. With mouse, the terminal reports clicks and the wheel (SGR reporting) while the
  // session has it.
  static Result<std::unique_ptr<TerminalSession>> Open(int inFd, int outFd, const char* termType,
                                                       bool mouse = true);
  ~TerminalSession() override;

  void Present(const Screen& screen) override;
  bool WaitForKey(int timeoutMs) override;
  KeyCode TakeKey() override;
  const std::string& LastPaste() const override { return decoder_.LastPaste(); }
  const MouseEvent& LastMouse() const override { return mouse_; }
  void FlushInput() override;
  bool CanShowColour() const override { return depth_ != ColourDepth::Monochrome; }
  TerminalSize Size() const override { return {cols_, rows_}; }

  // Gives the terminal back: normal modes, cursor visible, main screen. Safe to call twice.
  void Close();

 private:
  TerminalSession(int inFd, int outFd, KeyDecoder decoder, TerminfoCaps caps);
  // The steps of Open once the terminal's entry is read: the colour depth and the look of
  // every attribute; the strings that turn paste marks, mouse reports and the row shift on and
  // off; then the modes set, the restore armed and the opening bytes sent.
  void ChooseLooks();
  void ChooseModeStrings(bool mouse);
  void TakeTerminal();

  // Ctrl+Z: stops the process with the terminal given back; takes it again on return.
  void Suspend();
  // After a continue: terminal modes set again, everything redrawn.
  void Resume();
  // Bytes for the terminal, written at once (the painter's, and then these).
  void Send(const std::string& bytes);
  // Writes what the painter has collected, in one write.
  void Flush();
  // Reads what the terminal has sent, at most rounds reads; false when input was left unread.
  // readable: a wait has just said there is input, so the first read needs no poll.
  bool ReadAvailable(int rounds = 64, bool readable = false);
  // Whether a poll or a short read found no input a moment before nowUs (QuietMicros): a test
  // for a key then answers from it, as if a byte that came since had come a moment later.
  bool QuietAt(std::int64_t nowUs) const;
  void NoteQuiet();
  void CheckSize();
  // Where the screen stands on the terminal: centred, or, when it is larger (a screen laid out
  // for a larger terminal, until the program lays it out again), its middle part.
  void PlaceScreen();
  // Takes the size of a screen presented at another size than the last.
  void AdoptSize(const Screen& screen);
  void Redraw();  // everything again, from the last presented screen
  // Brings the terminal to screen; changed says which rows differ from what was presented
  // last, null when the terminal must be drawn whole.
  using RowFlags = std::vector<char>;
  void Draw(const Screen& screen, const RowFlags* changed);
  // The normal look, the clear and every cell of shown_ as the clear left it.
  void ClearTerminal();
  // What a cell the terminal erased (a clear, a line moved in) shows, in the normal look.
  ShownCell BlankAfterErase() const;
  using Rows = std::vector<std::vector<ShownCell>>;
  // Screen rows First..Last (1-based) whose lines move By rows (up when positive), so that
  // fewer cells are left to draw.
  struct ScrollPlan {
    int First = 0;
    int Last = 0;
    int By = 0;
  };
  // The move that leaves the fewest cells to draw, when it saves more than it costs; rows holds
  // the changed rows (changed) as they are to be shown.
  std::optional<ScrollPlan> PlanScroll(const Rows& rows, const RowFlags& changed) const;
  // Sends the move and keeps shown_ in step.
  void ScrollRows(const ScrollPlan& plan);
  // The cells of row y (1-based) that differ from what the terminal shows.
  void PaintRow(int y, std::span<const ShownCell> row);
  // Row y of the screen moved left by one cell and added one (MovedLeftByOne): sends that as
  // the terminal's delete-character and the new cell. False, with nothing sent, where the
  // terminal has no delete-character.
  bool SendLeftShift(int y, const ShownCell& added);
  // Where the cursor goes for this screen: (terminal row, column, shown).
  struct CursorSpot {
    int Y = 0;
    int X = 0;
    bool Shown = false;
    friend bool operator==(const CursorSpot&, const CursorSpot&) = default;
  };
  CursorSpot CursorFor(const Screen& screen) const;
  void ShowCursor(bool shown);
  [[noreturn]] void HangUp();
  // While the terminal is too small, drops every decoded key but the ways out.
  void DropBlindKeys();

  int inFd_;
  int outFd_;
  termios inModes_{};
  termios outModes_{};
  termios rawModes_{};  // the program's modes, set again after a continue
  term* terminfo_ = nullptr;
  TerminfoCaps caps_;
  Painter painter_;
  bool open_ = false;
  std::string pasteOn_;  // bracketed paste on and off, or empty
  std::string pasteOff_;
  std::string mouseOn_;  // mouse reporting on and off, or empty
  std::string mouseOff_;
  MouseEvent mouse_;             // the last report, in the screen's cells
  std::string clearOnGiveBack_;  // the clear, on a terminal without an alternate screen
  std::string deleteChar_;       // delete one character, or empty where it cannot be used
  std::string openBytes_;        // what takes the terminal: alternate screen, keypad, modes

  KeyDecoder decoder_;
  std::int64_t quietAtUs_ = -1;  // when input was last found not waiting

  ColourDepth depth_ = ColourDepth::Monochrome;
  std::array<TermLook, 256> looks_{};  // the look of every attribute at this depth
  TermLook normal_;                    // what the terminal is cleared in: grey on black

  int rows_ = 0;
  int cols_ = 0;
  int width_ = DesignWidth;  // the size of the screen presented
  int height_ = DesignHeight;
  // Where column 1, row 1 of the screen is on the terminal (0-based); negative where the
  // screen is larger than the terminal and only its middle part is shown (cropped_).
  int originX_ = 0;
  int originY_ = 0;
  bool tooSmall_ = false;
  bool cropped_ = false;
  bool resizePending_ = false;  // a size change the next key wait reports (KeyResize)
  bool fresh_ = false;          // the terminal shows what shown_ says
  std::optional<bool> cursorShown_;
  Screen last_;
  const Screen* lastSource_ = nullptr;  // the screen presented last, whose written rows count
  std::vector<ShownCell> shown_ =
      std::vector<ShownCell>(static_cast<std::size_t>(DesignWidth * DesignHeight));
  // Room for one present's work, kept from present to present.
  Rows rowWork_ = Rows(DesignHeight, std::vector<ShownCell>(DesignWidth));
  RowFlags changedRows_ = RowFlags(DesignHeight, 0);
  RowFlags drawnRows_ = RowFlags(DesignHeight, 0);  // Draw's rows to paint, kept from call to call
};

}  // namespace vornis
