#!/usr/bin/env bash
# The benchmark suite: builds what it needs, installs the reference programs when they are
# missing, runs every measurement beside its reference and prints the table. A full run (no
# driver options) also writes the table, with the machine it ran on, to docs/PERFORMANCE.md.
#
# Usage: bench/run.sh [BUILD_DIR] [driver options, e.g. --quick or --only sort]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

say() { printf 'bench: %s\n' "$*" >&2; }

# The directories of realistic names on tmpfs take an inode an entry, millions of them, more
# than /dev/shm is usually made with. As root the run goes on in a mount namespace of its own,
# where a tmpfs with inodes enough is mounted for them: it and everything in it go when the
# run ends, however it ends. Elsewhere /dev/shm is used as far as its inodes go.
if [ -z "${VORNIS_BENCH_NAMESPACE:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null &&
  unshare --mount --propagation private true 2>/dev/null; then
  export VORNIS_BENCH_NAMESPACE=1
  exec unshare --mount --propagation private -- "$0" "$@"
fi

build=${1:-build}
shift || true
case $build in /*) ;; *) build=$root/$build ;; esac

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

# The driver reads the program through the end-to-end tests' harness, so it needs the tests on.
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q '^VORNIS_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIS_TESTS=ON >/dev/null
fi
if grep -q '^VORNIS_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  say "$build is a sanitizer build; benchmarks need a plain one"
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target vornis vornis-bench vornis-bench-floor \
  vornis-bench-timer vornis-bench-mkdir vornis-bench-convert vornis-bench-convert-floor \
  vornis-bench-hash-floor vornis-bench-identify vornis-bench-archive vornis-mkimage \
  vornis-bench-patch-floor >/dev/null

full=yes
quick=no
for arg in "$@"; do
  full=no
  if [ "$arg" = --quick ]; then quick=yes; fi
done

data=$build/bench-data
mkdir -p "$data"
counts="1000 10000 100000"
[ $quick = yes ] || counts="$counts 1000000"
for count in $counts; do
  [ -e "$data/dir-$count.complete" ] || say "making a directory of $count entries"
  "$build/bench/vornis-bench-mkdir" "$data/dir-$count" "$count"
done

# A tmpfs for the in-memory conversions: /dev/shm where it is one. The folder made there goes
# when the run ends, however it ends.
tmpfs=
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ]; then
  tmpfs=$(mktemp -d /dev/shm/vornis-bench.XXXXXX)
  trap 'rm -rf "$tmpfs"' EXIT
else
  say "no tmpfs at /dev/shm: the tmpfs cases are skipped"
fi

# Names as a collection has them, on the disk and on a tmpfs, and an empty directory. A
# directory that there is no room for is left out with the reason beside it (DIR.skipped),
# which the table shows.
real_counts="100000"
[ $quick = yes ] || real_counts="100000 1000000 4000000"
# Room for COUNT entries in the folder WHERE: free inodes, and on a disk 512 bytes an entry of
# free space (the directory's own blocks take about 70) and 1 GiB besides; a tmpfs keeps each
# entry in memory instead, about 1.1 KiB of it, and must leave 4 GiB available.
room_for() {
  local where=$1 count=$2 kind=$3 inodes space available
  inodes=$(df -P -i "$where" | awk 'NR == 2 { print $4 }')
  space=$(df -P -k "$where" | awk 'NR == 2 { print $4 }')
  available=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  if [ "$inodes" != - ] && [ "$inodes" -lt $((count + 1000)) ]; then
    echo "no room: $inodes free inodes in $where for $count entries"
  elif [ "$kind" = disk ] && [ "$space" -lt $((count / 2 + 1048576)) ]; then
    echo "no room: $((space / 1024)) MiB free in $where for $count entries"
  elif [ "$kind" = tmpfs ] && [ "$available" -lt $((count * 11 / 10 + 4194304)) ]; then
    echo "no room: $((available / 1024)) MiB of memory available for $count entries on tmpfs"
  fi
}
make_real() {
  local where=$1 count=$2 kind=$3 why
  local dir=$where/real-$count
  [ -e "$dir.complete" ] && return 0
  why=$(room_for "$where" "$count" "$kind")
  if [ -n "$why" ]; then
    say "$dir: $why"
    printf '%s\n' "$why" >"$dir.skipped"
    return 0
  fi
  rm -f "$dir.skipped"
  say "making $count realistic names in $where"
  local start=$SECONDS
  "$build/bench/vornis-bench-mkdir" --realistic "$dir" "$count"
  say "made $count realistic names in $((SECONDS - start)) s"
}

names_tmpfs=
if [ -n "${VORNIS_BENCH_NAMESPACE:-}" ]; then
  total=0
  for count in $real_counts; do total=$((total + count)); done
  names_tmpfs=$(mktemp -d "$build/bench-names-tmpfs.XXXXXX")
  if mount -t tmpfs -o "size=256m,nr_inodes=$((total + 100000)),mode=0755" vornis-bench-names \
    "$names_tmpfs"; then
    trap 'umount -l "$names_tmpfs" 2>/dev/null; rmdir "$names_tmpfs" 2>/dev/null; rm -rf "$tmpfs"' EXIT
  else
    rmdir "$names_tmpfs"
    names_tmpfs=
  fi
fi
[ -n "$names_tmpfs" ] || names_tmpfs=$tmpfs

mkdir -p "$data/empty"
for count in $real_counts; do make_real "$data" "$count" disk; done
if [ -n "$names_tmpfs" ]; then
  for count in $real_counts; do make_real "$names_tmpfs" "$count" tmpfs; done
fi

table=$build/bench-table.md
"$build/bench/vornis-bench" --program "$build/vornis" --floor "$build/bench/vornis-bench-floor" \
  --timer "$build/bench/vornis-bench-timer" --converter "$build/bench/vornis-bench-convert" \
  --hash-floor "$build/bench/vornis-bench-hash-floor" --identify "$build/bench/vornis-bench-identify" \
  --convert-floor "$build/bench/vornis-bench-convert-floor" \
  --patch-floor "$build/bench/vornis-bench-patch-floor" \
  --nnn "${nnn:-}" --data "$data" --tmpfs "$tmpfs" --names-tmpfs "$names_tmpfs" --out "$table" \
  "$@" >/dev/null
# Entering an archive of 100,000 members beside a directory of as many files.
[ -e "$data/zip-100000.zip" ] || say "making a zip of 100000 members"
"$build/bench/vornis-bench-archive" "$data" 100000 >>"$table"
# Archives read in one pass: a solid 7z beside 7-Zip's own extraction, and the memory of info
# over a zip of 100,000 members.
install_packages time 7zip python3 || true
"$root/bench/archive_pass.sh" "$build/vornis" "$build/vornis-mkimage" "$data" \
  "$build/bench/vornis-bench-hash-floor" "$build/bench/vornis-bench-zip-hash-floor" >>"$table"

if [ $full = no ]; then
  cat "$table"
  say "a partial run: docs/PERFORMANCE.md is left as it is"
  exit 0
fi

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
tmpfs_size=$(df -h --output=size /dev/shm 2>/dev/null | tail -n 1 | tr -d ' ')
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
$disk, tmpfs ${tmpfs_size:-none} at /dev/shm. Commit $commit, $(date -u '+%Y-%m-%d %H:%M UTC').
nnn $nnn_version, $(cp --version | head -n 1). Every reference figure was measured in this run.

HEAD
  cat "$table"
  cat <<'TAIL'

## How to read it

- **Met**: each goal's row says met, or missed with how far: the measured figure over the goal's
  limit (1.40 x the goal is 40 % over it). Rows without a goal are there to explain the others.
- **Large directories**: from starting the process until the emulator shows the complete first
  screen: for Vornis the status line, the last name of the list's first page and the message
  line; for nnn, in the same pseudo-terminal (80 x 25, xterm-256color), its status row counting
  "1/N" and its last list row. `ls -l DIR` (to /dev/null) and the floors are timed from start
  to exit. The floors are C (bench/list_floor.c): "stat the first page", the floor every
  first-screen row is held to, reads the entries with the directory's file types, chooses the
  90 entries a first page shows by a partial selection (a heap of 90 over all of them, not a
  full sort) and stats only those; "stat all, sort", for comparison, stats every entry and
  sorts them all, as a browser that shows every size first must. One untimed round runs first,
  so every program meets a warm cache. Peak memory is VmHWM from /proc/PID/status at the first screen.
- **Sorting a million entries**: from writing O, which ends the sort dialog, until the list
  stands redrawn in the new order. The program looks at (stats) the entries its first screen
  did not need in the background, a small batch at a time between tests for a key; the sort
  is asked for once it has settled (its CPU time still for 200 ms), as nnn's own sort (its
  order key, then s or t) is timed once nnn has read and stat-ed every entry. The time from
  start until the program settled is given too.
- **Realistic names**: directories whose names have the lengths and shapes of a cartridge
  collection's (title words shared by many names, a region, revisions and marks, median 37
  bytes) with 300 subdirectories, on disk and on tmpfs, against the same two floors: the goal
  is held to "stat the first page". Peak memory over the empty directory's is the 1M directory's
  VmHWM at the first screen less the empty directory's, against the names' bytes (each with
  its zero) and 24 B an entry. The trees on disk are made once and kept in the data folder
  (4,000,000 entries took about 11 minutes); the tmpfs trees are made on every run in a tmpfs
  of the run's own with inodes enough (as root, in a private mount namespace; otherwise
  /dev/shm), and a tree there is no room for is skipped with the reason. nnn has no untimed
  round and two timed ones at 4,000,000 (one of its rounds takes a minute or more).
- **Conversion through the full screen**: from Alt+O until the re-read list shows the new file,
  beside `vornis convert` of the same file from start to exit, in the same round, both ways.
- **Conversion**: from start to exit, beside `cp` of the same file to the same folder, and `cp`
  followed by `sync FILE` (the program flushes its copy to the disk before it renames it into
  place, so on a disk that is the like-for-like reference; on tmpfs there is nothing to flush
  and `cp` is). Everything still to be written back is flushed (untimed) before each command.
  The section title says whether `vornis convert` or the converter alone was timed. Images of
  64 MiB, 1 GiB and 4 GiB, three ways: headered to headerless (strip), headerless to headered
  (add), and a copy that keeps the layout (under the other headerless name); warm (the source
  read in an untimed round first) and cold (the page cache dropped before each command; tmpfs
  has no cold cache). Whether the file system shares blocks (reflink) is said beside them. A
  case that has no room (four times the image size free, and memory to spare on tmpfs) is
  skipped with a line saying so.
- **Batch conversion**: one `vornis convert` of 1,000 headered images of 256 KiB on disk, from
  start to exit, beside the C floor (bench/convert_floor.c) with the program's durability: each
  copy written to a temporary file with its writeback started, and in groups of 64 files or
  64 MiB (the program's own) each fsynced before it is renamed into place, then the directory
  fsynced once a group.
- **1000 Downs**: the key's bytes 1000 times in one write to the terminal, once the first screen
  has stood for 200 ms, until the emulator shows the highlight where the last Down leads (for
  nnn its status row counting 1001); bytes are what the program wrote to the terminal meanwhile.
- **Idle**: 10 s on the main screen, then 10 s with the information window open. CPU is the
  scheduler's count for every thread (/proc/PID/task/*/schedstat) as a share of one core; the
  floor (bench/timer_floor.c) only waits for input with a 90 ms timeout, in a terminal of its
  own over the same 10 s; the second floor, which the goal is held to, also writes 12 bytes to
  its terminal a tick, as the marquee's step must. Output per tick is the bytes written to the terminal over those 10 s
  over the marquee steps seen on row 1, on xterm-256color.
- **Identification**: reading the MAME Super NES list (Debian's mame-data) with the program's
  own reader, timed inside a fresh process (what one run pays) and again in the same process.
  `info --json --no-dat` over the images (headered, all named on one command line), from start
  to exit, beside the C floor (bench/hash_floor.c), the two taking turns at going first. The
  floor, for each name: stat it (a name that is not a regular file is refused before it is
  opened, as the program must: opening a FIFO or a device acts on it), open, fstat, then one
  pass from the start to the size fstat gave through a 64 KiB buffer, which gives the header's
  bytes, CRC-32 and SHA-1 of the image (the same zlib and nettle) and the cartridge checksum's
  byte sum; "without the stat" is the same floor opening every name unlooked. Beyond the floor
  the program tells an archive from an image by the bytes of the same pass
  (archive/archive_signature.h), probes the header places and writes the JSON record. The row
  with the MAME list adds reading it and matching every image. The 4 GiB image is made once in
  the data folder (the case is skipped with a line when there is no room for it); peak memory
  is set against the same command on a tenth of the images, with 64 B for each further name
  given (its bytes, its pointer and the string the command line keeps): nothing else may grow
  with the number of files (against a tenth, not one image, so that the output's buffer,
  filled once whatever the count, is on both sides; 128 KiB more for how much the peak of the
  same command moves between runs).
- **Patching**: `vornis patch --no-dat --force -o OUT IMAGE PATCH` from start to exit, a BPS
  and an IPS made by `vornis patch --make-bps|--make-ips` of a 6 MiB image and a translation of
  it (text changed all through, a block moved), beside a C floor that reads the image and the
  patch whole and writes the image durably (temporary file, fsync, rename, the folder fsynced):
  all a patcher must do but the patching and its checks. A BPS's checks (the CRC-32 of the
  source and of the result, over 6 MiB each) are work the floor leaves out.
- **Opening 100000 entries**: in one process, what Enter does before the list's first screen:
  for the directory, reading it (the lazy listing) and sorting by name; for a stored zip of as
  many members, listing it (a zip through the program's own reader of its central directory and
  local headers; other formats, and a zip that reader leaves, go through libarchive), making its
  top folder and sorting by name. Then its last member opened and read whole, straight to its
  bytes, beside the same through libarchive, which walks every header before it. The cases are
  taken in turn in each of 7 rounds after an untimed one: medians, and the median of the
  rounds' ratios to the directory.
- **Key latency**: 10,000 entries listed; each key is sent once the last one's result shows,
  and timed until the emulator shows the result: for Vornis Down and Right in turn, for nnn,
  in the same terminal and round, Down (Right opens a file in nnn). Median, 99th percentile,
  and the bytes each program wrote to the terminal per key.
- **The 100,000-entry sorts and moves**: the time until the emulator shows the result of each
  key, keys sent one after another (informative; no goal is set on them).
- **Noise**: every figure is the median of several rounds and each is taken beside its
  reference in the same round; a ratio is more to be trusted than a time, and the ratios of
  a few milliseconds move by several per cent between runs. Where a ratio still moves from run to run, instruction counts
  (`perf stat -e instructions`, callgrind) were used to decide a change, not the wall time.
TAIL
} >"$doc"

cat "$table"
say "table written to docs/PERFORMANCE.md"
