#pragma once
// A console for tests: keys queued in, the screen read out, every wait answered at once, so
// no test sleeps. When the program waits for a key after the script has run out, the console
// throws ScriptExhausted, which ends the run under test at that wait with the screen as the
// user would see it then.

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "tests/support/screen_print.h"
#include "ui/console.h"
#include "ui/toolkit.h"

namespace vornis::test {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script has run out") {}
};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(bool colour = true) : colour_(colour) {}

  void Present(const Screen& screen) override;
  bool WaitForKey(int timeoutMs) override;
  KeyCode TakeKey() override;
  const std::string& LastPaste() const override { return lastPaste_; }
  const MouseEvent& LastMouse() const override { return lastMouse_; }
  void FlushInput() override;
  bool CanShowColour() const override { return colour_; }
  TerminalSize Size() const override { return Room; }
  // The terminal's size the program is told of.
  TerminalSize Room;

  void SetColour(bool colour) { colour_ = colour; }
  // Keys the user types one at a time: each arrives once the program has taken the one before
  // and shown the screen since, as a user answers what is shown.
  void Push(KeyCode key) { script_.push_back({{Item{key}}, false}); }
  void Push(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) Push(k);
  }
  // A bracketed paste of text, and a mouse report, each arriving as one key does.
  void PushPaste(std::string text) {
    script_.push_back({{Item{KeyPaste, std::move(text)}}, false});
  }
  void PushMouse(const MouseEvent& event) {
    script_.push_back({{Item{KeyMouse, {}, event}}, false});
  }
  // Keys typed at once, ahead of the program: FlushInput drops what is left of them.
  void PushTogether(std::initializer_list<KeyCode> keys) {
    Group g{{}, true};
    for (KeyCode k : keys) g.Keys.push_back(Item{k});
    script_.push_back(std::move(g));
  }
  // Keys typed ahead and not yet taken, plus those still to be typed.
  std::size_t Pending() const;

  // Empty key tests in a row after which the script counts as over (an idle program polls).
  int EmptyWaitLimit = 200;

  // Called at every key test (WaitForKey), before the queue is looked at: a test may push keys
  // or take snapshots there.
  std::function<void()> OnWait;
  // Called at every Present, once the screen is taken: a test may look at what was shown then.
  std::function<void()> OnPresent;

  // The screen as last presented.
  const Screen& Presented() const { return presented_; }
  int Presents() const { return presents_; }
  int Waits() const { return waits_; }
  int Flushes() const { return flushes_; }
  // Sum of the timeouts the program waited (virtual time).
  long long WaitedMs() const { return waitedMs_; }

 private:
  struct Item {
    KeyCode Key = KeyNone;
    std::string Paste = {};
    MouseEvent Mouse = {};
  };
  bool colour_;
  std::deque<Item> keys_;  // typed ahead
  struct Group {
    std::deque<Item> Keys;
    bool TypedAhead;
  };
  std::string lastPaste_;
  MouseEvent lastMouse_;
  std::deque<Group> script_;
  bool shownSinceTake_ = true;
  Screen presented_;
  int presents_ = 0;
  int waits_ = 0;
  int flushes_ = 0;
  int emptyWaits_ = 0;
  long long waitedMs_ = 0;
};

// A fresh toolkit on a scripted console for the life of a test.
class ToolkitFixture {
 public:
  explicit ToolkitFixture(bool colour = true);
  ScriptedConsole Console;

 private:
  Toolkit toolkit_;
};

}  // namespace vornis::test
