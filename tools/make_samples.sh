#!/usr/bin/env bash
# Fills a folder with sample images for trying the program: make_samples.sh MKIMAGE DIR
set -euo pipefail
mk=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir/MORE"
"$mk" "$dir/STARFOX.SMC" --mbit 8 --header --name "STAR FOX" --type 1 --ram 3 --maker 0x01 0x01 --version 1
"$mk" "$dir/ZELDA3.SMC" --mbit 16 --header --name "ZELDA NO DENSETSU" --type 2 --ram 3 --maker 0x00 0x01
"$mk" "$dir/CONTRA3.MGD" --mbit 4 --name "CONTRA SPIRITS" --type 0 --maker 0x00 0xA4 --version 2
"$mk" "$dir/SPLIT1.SMC" --size $((1048576 + 512)) --header --rom 11 --name "BIG SPLIT GAME" --type 2 --ram 5 --maker 0x01 0xA4
"$mk" "$dir/MORE/TETRIS.ROM" --mbit 2 --name "TETRIS ATTACK" --maker 0x00 0x01
printf 'This file is not a cartridge image.\n' > "$dir/README.TXT"
echo "Sample images in $dir"
