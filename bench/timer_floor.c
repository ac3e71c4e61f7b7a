/* The floor for waiting idle: a bare 90 ms timer, the pause of the program's idle routine and
 * nothing else. Waits for terminal input with a 90 ms timeout, over and over, and ends on the
 * first key (or end of input), or after MINUTES minutes at most. Says it is ready first (on the
 * second line, out of the ticks' way), so the driver knows when its wait has begun.
 *
 * With "write", each wait is preceded by one write of a marquee tick as the program sends it on
 * xterm (home, delete-character, to column 80, the new character: 12 bytes): the least a
 * program that scrolls a title line can do, one wait and one write a tick. The idle goal is held
 * to this one: the program's marquee must step every 90 ms, so it must wake that often, and a
 * step on the screen is at least that write; nothing less shows the same moving line.
 *
 * Usage: vornis-bench-timer [MINUTES [write]]   (default 10)
 */

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const long minutes = argc > 1 ? strtol(argv[1], NULL, 10) : 10;
  const int writes = argc > 2 && strcmp(argv[2], "write") == 0;
  if (argc > 3 || (argc > 2 && !writes) || minutes <= 0 || minutes > 60) {
    fputs("usage: vornis-bench-timer [MINUTES [write]]\n", stderr);
    return 2;
  }
  fputs("\ntimer floor ready", stdout);
  fflush(stdout);
  static const char advert[] = "Cartridge Corner BBS * 24 hrs * 14400 baud * ";
  char tick[] = "\033[H\033[P\033[80Gx";
  const size_t tickLength = sizeof tick - 1;
  const long rounds = minutes * 60 * 1000 / 90;
  for (long i = 0; i < rounds; ++i) {
    if (writes) {
      tick[tickLength - 1] = advert[i % (long)(sizeof advert - 1)];
      /* A terminal that is gone ends the floor. */
      if (write(STDOUT_FILENO, tick, tickLength) < 0) break;
    }
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 90) > 0) break; /* a signal's wake-up only shortens one wait */
  }
  return 0;
}
