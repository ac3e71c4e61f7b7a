#!/usr/bin/env bash
# The benchmark suite: builds what it needs, installs the reference programs when they are
# missing, runs every measurement beside its reference and writes the table, with the machine
# it ran on, to docs/PERFORMANCE.md.
#
# Usage: bench/run.sh [BUILD_DIR] [driver options, e.g. --quick or --only sort]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
shift || true
case $build in /*) ;; *) build=$root/$build ;; esac

say() { printf 'bench: %s\n' "$*" >&2; }

# Reference programs from the distribution's packages, installed only when missing.
install_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo -n)
    else
      say "cannot install ${missing[*]}: not root and no sudo"
      return 1
    fi
  fi
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 ||
    { "${sudo[@]}" apt-get update -qq >/dev/null 2>&1 &&
      "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; } ||
    { say "could not install ${missing[*]}"; return 1; }
}

install_packages nnn || true
nnn=$(command -v nnn || true)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if grep -q '^VORNIS_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  say "$build is a sanitizer build; benchmarks need a plain one"
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target vornis vornis-bench vornis-bench-floor \
  vornis-bench-mkdir vornis-bench-convert >/dev/null

data=$build/bench-data
mkdir -p "$data"
for count in 1000 10000 100000; do
  "$build/bench/vornis-bench-mkdir" "$data/dir-$count" "$count"
done

table=$build/bench-table.md
"$build/bench/vornis-bench" --program "$build/vornis" --floor "$build/bench/vornis-bench-floor" \
  --converter "$build/bench/vornis-bench-convert" --nnn "${nnn:-}" --data "$data" \
  --out "$table" "$@" >/dev/null

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
disk=$(df -T "$data" | awk 'NR == 2 { print $2 }')
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
nnn_version=$( [ -n "$nnn" ] && "$nnn" -V 2>/dev/null | head -n 1 || echo "not installed")

doc=$root/docs/PERFORMANCE.md
mkdir -p "$root/docs"
{
  cat <<HEAD
# Performance

The latest run of \`make bench\` (bench/run.sh). Each figure is the median of several runs,
each taken beside its reference in the same run; the ratio is Vornis over the reference, so
below 1.0 means faster (or smaller) than the reference.

Machine: $(nproc) cores, ${model:-unknown CPU}, $memory memory, Linux $(uname -r), data on
$disk. Commit $commit, $(date -u '+%Y-%m-%d %H:%M UTC'). nnn $nnn_version.

HEAD
  cat "$table"
  cat <<'TAIL'

## How to read it

- **Idle**: the program waits on its main screen, then with the information window open, 10 s
  each. CPU is user + system time from /proc/PID/stat over that time, as a share of one core
  (the kernel counts it in 10 ms steps, so 0.1 % is one step). Output per tick is the bytes the
  program wrote to the terminal over those 10 s divided by the marquee steps seen on row 1; the
  reference is everything written until the first full screen stood.
- **Key latency**: from writing the key's bytes to the terminal until the emulator shows the
  highlight on the entry the key must reach (the message line names it). 500 keys one after
  another, each sent when the last had shown; then the same 500 written at once, timed until
  the last had shown.
- **Large directories**: from starting the process until the emulator shows the status line
  and the first file name. nnn is timed the same way, in the same terminal, until its first
  file name shows. `ls -l DIR` (to /dev/null) and the floor are timed from start to exit; the
  floor (bench/floor.cpp) only reads the entries, stats each and sorts them by name, the least
  any browser must do. Peak memory is VmHWM from /proc/PID/status at the first screen.
  Growth per entry compares the memory each further entry costs from 10,000 to 100,000 with
  the same from 1,000 to 10,000; equal costs (1.0 x) mean linear growth.
- **Sorting and moving**: on 100,000 entries, from writing the key that ends the sort dialog
  (O), or the movement key, until the emulator shows the changed list or message line.
- **Conversion**: bench/convert_run.cpp calls the converter itself, with a console that shows
  nothing, timed from start to exit like `cp` of the same file to the same disk. The converter
  flushes the new file to the disk before it renames it into place; "cp and sync" is cp
  followed by `sync FILE`, the like-for-like reference for that. Peak memory is the process's
  maximum resident size. Through the program: C on the image and Alt+O in the dialog, timed
  from Alt+O until the re-read list shows the new file.
TAIL
} >"$doc"

cat "$table"
say "table written to docs/PERFORMANCE.md"
