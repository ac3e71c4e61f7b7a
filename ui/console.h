#pragma once
// The one seam between the toolkit and a terminal. Kept to the few calls the program needs:
// the terminal console implements it on ncursesw, tests use the scripted console.

#include <string>

#include "common/key_code.h"
#include "ui/mouse_event.h"
#include "ui/screen.h"

namespace vornis {

// The terminal's size in cells.
struct TerminalSize {
  int Cols = DesignWidth;
  int Rows = DesignHeight;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class Console {
 public:
  virtual ~Console() = default;

  // Brings the terminal up to date with the screen (only what changed) and the cursor.
  virtual void Present(const Screen& screen) = 0;
  // Waits up to timeoutMs milliseconds (-1: without limit) until a key is ready; true when
  // one is. Returns at once when a key is already there. A timeout of 0 only tests.
  virtual bool WaitForKey(int timeoutMs) = 0;
  // Takes the key that WaitForKey reported ready.
  virtual KeyCode TakeKey() = 0;
  // The text of the last KeyPaste taken, and the report of the last KeyMouse taken.
  virtual const std::string& LastPaste() const = 0;
  virtual const MouseEvent& LastMouse() const = 0;
  // Drops every key typed ahead: the queue of decoded keys and the input not read yet.
  virtual void FlushInput() = 0;
  // True when the terminal can show colour (the basis of the display test).
  virtual bool CanShowColour() const = 0;
  // The terminal's size now; the design's for a console that has no other. When it changes,
  // the key wait reports KeyResize.
  virtual TerminalSize Size() const { return {}; }
};

}  // namespace vornis
