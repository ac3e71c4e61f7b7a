// curses keeps one block per process that delscreen does not free (its pre-screen state); it
// is not ours to free, and the sessions opened one after another here would otherwise report
// it under the leak checker.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:new_prescr\n";
}
