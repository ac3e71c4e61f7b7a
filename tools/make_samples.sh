#!/usr/bin/env bash
# Fills a folder with sample images for trying the program: make_samples.sh MKIMAGE DIR
# The folder is made afresh each time; it holds only what this script writes.
set -euo pipefail
if [[ $# -ne 2 || -z $2 ]]; then
  echo "usage: make_samples.sh MKIMAGE DIR" >&2
  exit 2
fi
mk=$1
dir=$2
rm -rf -- "$dir"
mkdir -p -- "$dir/MORE"
# Headered 8 and 16 Mbit images.
"$mk" "$dir/SKYRAID.SMC" --mbit 8 --header --name "SKY RAIDER" --type 1 --ram 3 --maker 0x01 0x01 --version 1
"$mk" "$dir/CROWN.SMC" --mbit 16 --header --name "HOLLOW CROWN LEGEND" --type 2 --ram 3 --maker 0x00 0x01
# A headerless 4 Mbit image.
"$mk" "$dir/ROBOWAR.MGD" --mbit 4 --name "ROBO WARRIORS" --type 0 --maker 0x00 0xA4 --version 2
# A headerless HiROM image as cartridges lay one out: header at 0xFFC0, an empty first bank.
"$mk" "$dir/HIGHWAY.MGD" --mbit 8 --layout hirom --name "HIGHWAY HEROES" --type 2 --ram 3 --maker 0x01 0x08 --version 1
# A complete 24 Mbit image (its header states the next power of two, 32 Mbit).
"$mk" "$dir/TRILOGY.SMC" --mbit 24 --header --layout lorom --name "TRILOGY QUEST" --type 2 --ram 5 --maker 0x00 0x01
# The first half of a 16 Mbit image split in two: 8 Mbit of data under a header that says 16.
"$mk" "$dir/BIGGAME1.SMC" --size $((1048576 + 512)) --header --rom 11 --name "BIG SPLIT GAME" --type 2 --ram 5 --maker 0x01 0xA4
# A subdirectory with an image in it, and a file that is not an image.
"$mk" "$dir/MORE/PUZZLE.ROM" --mbit 2 --name "PUZZLE PANEL" --maker 0x00 0x01
printf 'This file is not a cartridge image.\n' > "$dir/README.TXT"
echo "Sample images in $dir"
