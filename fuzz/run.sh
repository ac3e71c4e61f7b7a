#!/usr/bin/env bash
# Runs every fuzzer for SECONDS each over a seed corpus:  fuzz/run.sh BUILD_DIR SECONDS
# BUILD_DIR is a build configured with -DVORNIS_FUZZ=ON (clang). The seeds are made afresh by
# the fixture builder (vornis-mkimage) and printf; what the fuzzers add to the corpus stays in
# BUILD_DIR/fuzz-corpus for the next run. A finding is saved in BUILD_DIR/fuzz-findings and
# makes the script fail.
set -euo pipefail
if [[ $# -ne 2 || ! $2 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd -- "$1" && pwd)  # absolute: the probe fuzzer works in a directory of its own
seconds=$2
mk=$build/vornis-mkimage
for tool in "$mk" "$build/fuzz/vornis_probe_fuzzer" "$build/fuzz/vornis_key_decoder_fuzzer" \
    "$build/fuzz/vornis_dat_fuzzer" "$build/fuzz/vornis_archive_fuzzer" \
    "$build/fuzz/vornis_archive_seeds" "$build/fuzz/vornis_patch_fuzzer"; do
  [[ -x $tool ]] || { echo "fuzz/run.sh: $tool is not built" >&2; exit 2; }
done

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
seeds=$(mktemp -d)
trap 'rm -rf -- "$seeds"' EXIT
mkdir -p -- "$corpus/probe" "$corpus/keys" "$corpus/dat" "$corpus/archive" "$corpus/patch" \
  "$findings"

# Probe seeds: one control byte (0: the listing gives the true size), then an image. The
# smallest images that hold a cartridge header, with and without a copier header, one byte
# short of each, a whole megabit, and header sums that only just come to zero.
probe_seed() {
  local name=$1 control=$2
  shift 2
  "$mk" "$seeds/img" "$@"
  { printf "\\$(printf '%03o' "$control")"; cat -- "$seeds/img"; } >"$corpus/probe/seed-$name"
}
probe_seed plain-32768 0 --size 32768 --rom 7 --name "PLAIN" --type 2 --ram 3
probe_seed header-33280 0 --size 33280 --header --rom 7 --name "HEADERED" --type 1
probe_seed plain-32767 0 --size 32767 --rom 7
probe_seed header-33279 0 --size 33279 --header --rom 7
probe_seed sum-80-80 0 --size 33280 --rom 7 --sum17 80800000000000000000000000000000
probe_seed mbit-1 0 --mbit 1 --header --name "ONE MEGABIT CART" --maker 0x01 0x08
probe_seed shrunk 4 --size 32768 --rom 7
probe_seed parent 1 --size 32768 --rom 7
probe_seed huge-listing 14 --size 33280 --header --rom 11
probe_seed hirom 0 --mbit 1 --layout hirom --name "HIGH SEED" --rom 7
probe_seed hirom-header 0 --mbit 1 --header --layout hirom --name "HIGH SEED" --rom 7
probe_seed lorom-decoy 0 --mbit 1 --layout lorom --name "LOW SEED" --rom 7
probe_seed designed 16 --mbit 1 --layout hirom --rom 7
probe_seed dots 1 --mbit 1 --name "TWO DOTS"
probe_seed gd3-hirom 0 --mbit 1 --layout hirom --name "DOCTOR SEED" --rom 7 --copier gd3
probe_seed ufo-lorom 0 --mbit 1 --layout lorom --name "UFO SEED" --rom 7 --copier ufo
probe_seed swc 0 --mbit 1 --layout lorom --name "WILD SEED" --rom 7 --copier swc
probe_seed fig-hirom 0 --mbit 1 --layout hirom --name "FIGHTER SEED" --rom 7 --copier fig
printf '\000' >"$corpus/probe/seed-empty"

# Key seeds: what terminals send for the program's keys, and the ways input arrives broken up
# (0xFF d is a pause of d milliseconds between two reads).
key_seed() { printf "$2" >"$corpus/keys/seed-$1"; }
key_seed arrows '\033[A\033[B\033OC\033OD\033[H\033[F'
key_seed tilde '\033[1~\033[4~\033[5~\033[6~\033[2~\033[3~\033[5;5~\033[6;5~'
key_seed function '\033OP\033[15~\033[21~\033[15;5~\033[15;3~\033[15^\033[[A\033[Z'
key_seed alt 'a\033o\033c\033O\033\033x\r\n\t\177\010\003'
key_seed lone-esc '\033\377\031\033\377\030['
key_seed split '\033[\377\0011\377\0015;\377\0015~'
key_seed unknown '\033[99;99;99z\033[?1;2c\033O5q\033]0;t\007'
key_seed utf8 '\303\251\342\226\222\360\237\230\200\303\033\341\200x\376'
key_seed c1 '\2350;t\234C\302\2350;t\302\234\233A\302\2331;5B\220x\033\\\302\237\342\234\223\007'
key_seed mouse '\033[M #!\033[MC5\377\031\033[M\033]\377\05011;rgb:0/0/0\007C'
key_seed held '\033[200~C\377\377\377\377\377\377\377\377\003\033[201~C'

# Database seeds: each layout, small, with the things the wild holds (escaped quotes, nested
# unknown blocks, chips at offsets, statuses), and each cut short.
dat_seed() { printf '%s' "$2" >"$corpus/dat/seed-$1"; }
dat_seed text 'clrmamepro ( name "T" version 1 )
game ( name "A \"B\" (C)" serial "X" info ( a ( b ) )
	rom ( name "a.sfc" size 524288 crc 1A2B3C4D sha1 0123456789abcdef0123456789ABCDEF01234567 ) )
game ( name "N" rom ( size 5 crc 0 flags nodump ) )
resource ( name "r" )'
dat_seed text-cut 'game ( name "A" rom ( size 1 crc'
dat_seed logiqx '<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "x.dtd">
<datafile><header><name>T</name></header>
<game name="A &amp; B"><rom name="a" size="1048576" crc="1a2b3c4d" sha1="0123456789abcdef0123456789abcdef01234567" status="baddump"/></game>
<machine name="M"><rom name="m" size="1" crc="0" status="nodump"/></machine></datafile>'
dat_seed list '<?xml version="1.0"?>
<softwarelist name="snes"><software name="a"><description>A</description><year>1994</year>
<publisher>P</publisher><part name="cart" interface="snes_cart"><feature name="slot" value="lorom"/>
<dataarea name="rom" size="1048576"><rom name="1" size="524288" crc="1" sha1="0123456789abcdef0123456789abcdef01234567" offset="0x000000"/>
<rom name="2" size="524288" crc="2" offset="0x080000"/></dataarea></part></software></softwarelist>'
dat_seed list-cut '<softwarelist><software name="a"><part><dataarea name="rom"><rom size="1" cr'
# Chips whose sizes add up past the largest number a size may be, several lists in one file,
# a clone, a header-skipper file and a size-less text entry.
dat_seed list-huge '<softwarelist><software name="a" cloneof="b"><part><dataarea name="rom">
<rom size="0x1000000000000" crc="1" offset="0"/><rom size="0x1000000000000" crc="2" offset="0x1000000000000"/>
</dataarea></part></software></softwarelist>'
dat_seed lists '<softwarelists><softwarelist name="a"><software name="b"><part><dataarea name="rom"><rom size="1" crc="1"/></dataarea></part></software></softwarelist><softwarelist/></softwarelists>'
dat_seed skipper '<detector><name>x</name><rule start_offset="200" end_offset="EOF" operation="none"><data offset="0" value="00"/></rule></detector>'
dat_seed sizeless 'clrmamepro ( name "T" header "x.xml" )
game ( name "A" cloneof "B" rom ( crc 1A2B3C4D ) )'

# Archive seeds: each kind the reader takes, with fixture images, a hostile path, a text
# member and an encrypted one, written by libarchive's writer.
"$build/fuzz/vornis_archive_seeds" "$corpus/archive"

# Patch seeds: a control byte (see fuzz/patch_fuzzer.cpp), then a patch of each kind: records,
# runs, a length to cut to, the public BPS vector, a UPS; and a pair of files for the makers.
patch_seed() { printf "$2" >"$corpus/patch/seed-$1"; }
patch_seed ips '\010PATCH\000\000\002\000\003abc\000\000\010\000\000\000\004zEOF\000\000\006'
patch_seed ips32 '\004IPS32\000\000\000\001\000\001xEEOF'
patch_seed bps '\000BPS1\204\204\200\211bar\200\250e2~\351\263\242\004""q\037'
patch_seed bps-actions '\052\204\230\200\203\201xyz\216\202\213\003\000\000\000\000\000\000\000\000\000\000\000\000'
patch_seed ups '\020UPS1\210\210\202\001\002\000\000\000\000\000\000\000\000\000\000\000\000\000'
patch_seed pair '\001the quick brown fox jumps over the lazy dog.the quick brown cat jumps over the lazy dog!!'

status=0
run() {
  local fuzzer=$1 dir=$2 max_len=$3
  echo "== $fuzzer: $seconds s"
  local log=$build/fuzz-$fuzzer.log
  if ! "$build/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/$fuzzer-" -max_len="$max_len" "$corpus/$dir" >"$log" 2>&1; then
    status=1
    echo "!! $fuzzer found a fault: see $log and $findings" >&2
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$log" || true
  grep -E '^#[0-9]+.*DONE' "$log" | tail -1 || true
}
# Room for a whole megabit image; a few kilobytes of key input are plenty.
run vornis_probe_fuzzer probe 140000
run vornis_key_decoder_fuzzer keys 4096
run vornis_dat_fuzzer dat 65536
run vornis_archive_fuzzer archive 262144
run vornis_patch_fuzzer patch 65536
exit $status
