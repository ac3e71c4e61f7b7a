#!/usr/bin/env bash
# Archives read in one pass: `info` over a solid 7z of 100 images of 1 MiB beside 7-Zip's own
# extraction of it to nowhere (`7zz x -so`, the least work that gives the same bytes: one
# decompression, nothing written), and the peak memory of `info` over a zip of 100,000 members
# beside `unzip -l` (which holds no more than the listing). Medians of five rounds, the cases
# taken in turn within each round. Prints the section of the benchmark table.
# And `info --json -r` over a folder of 4,000 per-game zips beside the floor for them (read,
# inflate, one CRC-32 that both checks the member and names the image, SHA-1:
# bench/zip_hash_floor.c), and beside the hashing floor over the same images as plain files.
#   bench/archive_pass.sh PROGRAM MKIMAGE DATA_DIR HASH_FLOOR ZIP_HASH_FLOOR
set -euo pipefail
program=$(realpath "$1") mkimage=$(realpath "$2") data=$(realpath "$3") hash_floor=$(realpath "$4")
zip_floor=$(realpath "$5")
command -v 7zz >/dev/null || { printf '\n## Archives in one pass\n\n7zz is not installed: skipped.\n'; exit 0; }
dir=$data/solid-100
if [ ! -e "$data/solid-100.7z" ]; then
  mkdir -p "$dir"
  # Images whose bytes beside the header are random, as a dump's are to a compressor.
  for i in $(seq 1 100); do
    "$mkimage" "$dir/game$i.sfc" --mbit 8 --name "GAME $i" >/dev/null
    head -c $((0x7F00)) /dev/urandom | dd of="$dir/game$i.sfc" conv=notrunc status=none
    head -c $((0x100000 - 0x8100)) /dev/urandom |
      dd of="$dir/game$i.sfc" bs=$((0x8100)) seek=1 conv=notrunc status=none
  done
  (cd "$dir" && 7zz a -bd "$data/solid-100.7z.part" ./*.sfc >/dev/null)
  mv "$data/solid-100.7z.part" "$data/solid-100.7z"
fi
if [ ! -e "$data/many-100000.zip" ]; then
  python3 - "$data/many-100000.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + ".part", "w", zipfile.ZIP_STORED) as z:
    for i in range(100000):
        z.writestr("set%03d/member%06d.txt" % (i // 1000, i), b"x" * (i % 50))
import os
os.rename(sys.argv[1] + ".part", sys.argv[1])
PY
fi
# 4,000 per-game zips as `vornis zip` writes them, each of a 128 KiB image of random bytes
# beside its header, and the same images as plain files for the hashing floor.
if [ ! -e "$data/zips-4000.complete" ]; then
  mkdir -p "$data/zips-4000/plain" "$data/zips-4000/zips"
  for i in $(seq 1 4000); do
    f=$data/zips-4000/plain/game$i.sfc
    "$mkimage" "$f" --size 131072 --name "GAME $i" >/dev/null
    head -c $((0x7F00)) /dev/urandom | dd of="$f" conv=notrunc status=none
    head -c $((0x20000 - 0x8100)) /dev/urandom | dd of="$f" bs=$((0x8100)) seek=1 conv=notrunc status=none
  done
  (cd "$data/zips-4000/plain" && "$program" zip --force -o ../zips ./*.sfc >/dev/null)
  touch "$data/zips-4000.complete"
fi
seconds() { { /usr/bin/time -f %e "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours=() floor=()
"$program" info --no-dat "$data/solid-100.7z" >/dev/null  # a warm cache for both
for _ in 1 2 3 4 5; do
  ours+=("$(seconds "$program" info --no-dat "$data/solid-100.7z")")
  floor+=("$(seconds sh -c '7zz x -so "$1" >/dev/null' sh "$data/solid-100.7z")")
done
o=$(printf '%s\n' "${ours[@]}" | median) f=$(printf '%s\n' "${floor[@]}" | median)
zo=() zf=() pf=()
for _ in 1 2 3 4 5; do
  zo+=("$(seconds "$program" info --no-dat --json -r "$data/zips-4000/zips")")
  zf+=("$(seconds "$zip_floor" "$data"/zips-4000/zips/*.zip)")
  pf+=("$(seconds "$hash_floor" "$data"/zips-4000/plain/*.sfc)")
done
zo=$(printf '%s\n' "${zo[@]}" | median) zf=$(printf '%s\n' "${zf[@]}" | median)
pf=$(printf '%s\n' "${pf[@]}" | median)
m=$(peak "$program" info --no-dat "$data/many-100000.zip")
u=$(peak unzip -l "$data/many-100000.zip")
l=$(peak "$program" info --no-dat "$data/many-100000.zip" "$data/many-100000.zip")
printf '\n## Archives in one pass\n\n'
printf '| case | Vornis | reference | ratio | goal |\n|---|---|---|---|---|\n'
awk -v o="$o" -v f="$f" 'BEGIN { r = o / f; printf "| info, a solid 7z of 100 x 1 MiB images, s | %.2f | %.2f (7zz x -so) | %.2f | <= 1.2: %s |\n", o, f, r, r <= 1.2 ? "met" : sprintf("missed, %.2f x the goal", r / 1.2) }'
awk -v o="$zo" -v f="$zf" 'BEGIN { r = o / f; printf "| info --json -r, 4,000 per-game zips of 128 KiB images, s | %.2f | %.2f (the zips floor) | %.2f | <= 1.1: %s |\n", o, f, r, r <= 1.1 ? "met" : sprintf("missed, %.2f x the goal", r / 1.1) }'
awk -v o="$zo" -v f="$pf" 'BEGIN { printf "| the same images as plain files, hashing floor, s | | %.2f | %.2f | (inflating is what the zips add) |\n", f, o / f }'
printf '| info, a zip of 100,000 members, peak KiB | %s | %s (unzip -l) | %s | the listing + 16 MiB |\n' \
  "$m" "$u" "$(awk -v m="$m" -v u="$u" 'BEGIN { printf "%.1f", m / u }')"
printf '| the same zip twice in one run, peak KiB | %s | | | no growth with the members reported |\n' "$l"
