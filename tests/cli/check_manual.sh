#!/bin/sh
# The manual page reads through man without a single warning from the formatter.
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { printf '%s\n' "$warnings"; exit 1; }
MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null | grep -Eq 'vornis +convert +--to +smc\|swc\|fig\|gd3\|ufo\|mgd\|rom\|sfc'
