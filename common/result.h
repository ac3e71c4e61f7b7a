#pragma once
// The one shape of what a step that can fail gives back: what happened, what it made, and,
// when it did not succeed, why in words. Deep code returns it and never prints; the edge that
// called it decides what to say and whether to go on.

#include <string>
#include <utility>

namespace vornis {

// What happened, for a step that either succeeds or fails.
enum class Outcome : unsigned char { Done, Failed };

// Happened is an enum whose first value (zero) is success: Outcome, or one of a step that can
// also end otherwise (ReadOutcome's Stopped, ...). Value is what the step made.
template <class Value, class Happened = Outcome>
struct Result {
  Happened What{};
  Value Made{};
  std::string Error;  // set when the step did not succeed: why, in words

  bool Ok() const { return What == Happened{}; }
  explicit operator bool() const { return Ok(); }
  const Value* operator->() const { return &Made; }
  Value* operator->() { return &Made; }

  static Result Success(Value made) { return {Happened{}, std::move(made), {}}; }
  static Result Failure(Happened what, std::string why) { return {what, {}, std::move(why)}; }
};

// Moves what the step made into `into`, or why it did not succeed into `error`; whether it
// succeeded. For a caller that keeps both in a record of its own.
template <class Value, class Happened>
bool TakeResult(Result<Value, Happened>&& result, Value& into, std::string& error) {
  if (!result.Ok()) {
    error = std::move(result.Error);
    return false;
  }
  into = std::move(result.Made);
  return true;
}

// A step that makes nothing but may fail.
struct Nothing {};
using Status = Result<Nothing>;

inline Status Succeeded() {
  return {};
}
inline Status FailedWith(std::string why) {
  return Status::Failure(Outcome::Failed, std::move(why));
}

}  // namespace vornis
