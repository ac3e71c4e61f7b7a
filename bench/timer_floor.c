/* The floor for waiting idle: a bare 90 ms timer, the pause of the program's idle routine and
 * nothing else. Waits for terminal input with a 90 ms timeout, over and over, and ends on the
 * first key (or end of input), or after MINUTES minutes at most. Says it is ready first, so the
 * driver knows when its wait has begun.
 *
 * Usage: vornis-bench-timer [MINUTES]   (default 10)
 */

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const long minutes = argc > 1 ? strtol(argv[1], NULL, 10) : 10;
  if (argc > 2 || minutes <= 0 || minutes > 60) {
    fputs("usage: vornis-bench-timer [MINUTES]\n", stderr);
    return 2;
  }
  fputs("timer floor ready", stdout);
  fflush(stdout);
  const long rounds = minutes * 60 * 1000 / 90;
  for (long i = 0; i < rounds; ++i) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 90) > 0) break; /* a signal's wake-up only shortens one wait */
  }
  return 0;
}
