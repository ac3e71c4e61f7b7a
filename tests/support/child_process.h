#pragma once
// Runs a piece of code in a forked child and collects what it wrote to standard output and how
// it ended. For code that ends the program (the file-error rule, Ctrl-Break), or that must run
// with other rights or limits than the test, which a test can only watch from outside.

#include <functional>
#include <string>

namespace vornis::test {

// Exit code of a child that could not set itself up (no unprivileged user, no mount, no
// limit): the case is skipped, not failed.
constexpr int ChildCannotRun = 77;

struct ChildResult {
  // The exit code; 128 + the signal when a signal ended the child; -1 when no child ran.
  int exitCode = -1;
  std::string stdoutText;
};

// body runs in the child with standard output going to ChildResult::stdoutText; the child
// exits 0 when body returns.
ChildResult RunInChild(const std::function<void()>& body);

}  // namespace vornis::test
