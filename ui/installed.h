#pragma once
// A module's state in the toolkit in force. The toolkit holds one state of each module and
// installs each for its lifetime, the one installed before it in force again when it ends; the
// module's own functions reach theirs through Installed<State>::Get(), so no module reaches
// back up through the toolkit that composes them.

namespace vornis {

// The program stops with a message: a toolkit function was called with no toolkit alive.
[[noreturn]] void NoToolkit();

template <class State>
class Installed {
 public:
  explicit Installed(State& state) : previous_(current_) { current_ = &state; }
  ~Installed() { current_ = previous_; }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

  static State& Get() {
    if (!current_) NoToolkit();
    return *current_;
  }

 private:
  static inline State* current_ = nullptr;
  State* previous_;
};

}  // namespace vornis
