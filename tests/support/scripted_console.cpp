#include "tests/support/scripted_console.h"

namespace vornis::test {

void ScriptedConsole::Present(const Screen& screen) {
  presented_ = screen;
  ++presents_;
  shownSinceTake_ = true;
  if (OnPresent) OnPresent();
}

bool ScriptedConsole::WaitForKey(int timeoutMs) {
  ++waits_;
  if (OnWait) OnWait();
  if (keys_.empty() && !script_.empty() && (script_.front().TypedAhead || shownSinceTake_)) {
    keys_ = std::move(script_.front().Keys);
    script_.pop_front();
  }
  if (!keys_.empty()) {
    emptyWaits_ = 0;
    return true;
  }
  if (timeoutMs > 0) waitedMs_ += timeoutMs;
  // A blocking wait with nothing queued would never return; neither would a long run of idle
  // polls. Either way the script is over.
  if (timeoutMs < 0 || ++emptyWaits_ > EmptyWaitLimit) {
    emptyWaits_ = 0;
    throw ScriptExhausted();
  }
  return false;
}

std::size_t ScriptedConsole::Pending() const {
  std::size_t n = keys_.size();
  for (const auto& group : script_) n += group.Keys.size();
  return n;
}

KeyCode ScriptedConsole::TakeKey() {
  if (keys_.empty()) return KeyNone;
  Item item = std::move(keys_.front());
  keys_.pop_front();
  shownSinceTake_ = false;
  if (item.Key == KeyPaste) lastPaste_ = std::move(item.Paste);
  if (item.Key == KeyMouse) lastMouse_ = item.Mouse;
  return item.Key;
}

void ScriptedConsole::FlushInput() {
  keys_.clear();
  ++flushes_;
}

ToolkitFixture::ToolkitFixture(bool colour) : Console(colour), toolkit_(Console) {}

}  // namespace vornis::test
