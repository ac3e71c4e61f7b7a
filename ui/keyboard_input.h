#pragma once
// The one global key reader. While no key is waiting it calls the installed idle routine
// before every test for a key, with no pause of its own; so every read runs the routine at
// least once, also when a key is already waiting. Every toolkit component that waits for a
// key reads through here.
//
// Background work runs in the same waits: once the screen is presented and while no key is
// waiting, one small step at a time with a test for a key after each, so a key is taken as
// soon as the step under way is done, and the program still sleeps once the work is over.

#include <deque>
#include <functional>

#include <string>

#include "common/key_code.h"
#include "ui/mouse_event.h"
#include "ui/screen.h"
#include "ui/screen_writer.h"

namespace vornis {

using IdleRoutine = void (*)();

namespace KeyboardInput {

// Waits for one key, presenting the screen first unless a key is already waiting (a burst of
// typed-ahead keys is presented once, after its last key). Ctrl+C (Ctrl-Break) ends the program
// with exit code 255: the wait throws CtrlBreakEnd() (common/program_exit.h), for the shell to
// catch once.
// A paste is dropped whole; a mouse report is KeyMouse (LastMouse says what it was) unless the
// mouse is off or the report lies outside the mouse area.
KeyCode ReadKey();
// ReadKey for a place that takes text: a paste is KeyPaste, its text in LastPaste.
KeyCode ReadTextKey();
// As ReadKey, and KeyResize when the terminal changed its size: for the main screen's wait,
// which lays the screen out again; every other wait leaves the screen as it is.
KeyCode ReadKeyOrResize();
const std::string& LastPaste();
const MouseEvent& LastMouse();
void InstallIdleRoutine(IdleRoutine routine);
// The toolkit's own routine, which does nothing.
void EmptyIdleRoutine();
// Drops every key typed ahead.
void FlushKeys();
// Work for the waits: step() does a little of it and answers whether any is left; once it
// answers no it is dropped. Replaces the work set before; an empty function ends it.
void SetBackgroundWork(std::function<bool()> step);
// Looks at the keys already waiting, without waiting, idle routine or present: true when a
// Ctrl+C is among them. Every key stays to be read, in order. For work that reads no keys,
// must stop on Ctrl+C and must not lose what the user typed meanwhile.
bool CtrlCWaiting();
// Takes the keys already waiting, without waiting, idle routine or present, and drops them;
// true when a Ctrl+C was among them. For work that reads no keys but must stop on Ctrl+C.
bool TakeWaitingCtrlC();
// 0: ignore the mouse; any other mode: take its reports (the start-up setting).
void SetMouseInputMode(int mode);

}  // namespace KeyboardInput

// One toolkit's keyboard and mouse state (Installed by the Toolkit).
struct KeyboardState {
  // Called before every test for a key.
  IdleRoutine Idle = &KeyboardInput::EmptyIdleRoutine;
  // Work done a step at a time while no key waits; empty for none.
  std::function<bool()> Background;
  // Keys taken from the console while looking for a Ctrl+C, still to be read.
  std::deque<KeyCode> KeysAside;
  // Mouse reports taken (SetMouseInputMode) and the cells they count in (LimitMouseArea).
  bool MouseInput = true;
  Rect MouseArea{1, 1, 1 << 15, 1 << 15};  // every cell, whatever the screen's size
};

// The run-time library's pause: presents the screen and waits up to ms milliseconds, ending
// early when a key arrives (the key stays to be read); with a key already waiting it ends at
// once and presents nothing. Never a busy wait; background work fills the pause while any is
// left.
void Delay(int ms);

}  // namespace vornis
