#!/usr/bin/env bash
# The bash completion, driven as bash drives it, with bash-completion's own library loaded:
# check_completion.sh COMPLETION
set -uo pipefail
library=/usr/share/bash-completion/bash_completion
[ -r "$library" ] || { echo "bash-completion is not installed ($library)" >&2; exit 1; }
# shellcheck disable=SC1090
source "$library"
# shellcheck disable=SC1090
source "$1"
# Outside a real completion compopt cannot act: record whether it was asked to add no blank.
compopt() {
  [[ " $* " == *" -o nospace "* ]] && nospace=yes
  return 0
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && mkdir roms && touch a.smc

# Completes LINE (the cursor at its end) as readline splits it: at blanks, with "=" a word of
# its own. Prints the candidates sorted on one line, and "(nospace)" when asked for.
complete_line() {
  local line=$1 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for word in $line; do
    while [[ $word == *=* ]]; do
      [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  [[ $line == *" " || $line == *= ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  nospace=""
  _vornis vornis "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local sorted
  sorted=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  printf '%s%s' "${sorted% }" "${nospace:+ (nospace)}"
}

status=0
expect() {
  local got
  got=$(complete_line "$1")
  if [[ $got != "$2" ]]; then
    printf 'completing "%s": got "%s", expected "%s"\n' "$1" "$got" "$2"
    status=1
  fi
}

expect 'vornis ' 'audit convert fix info join patch rename roms split zip'
expect 'vornis zip --r' '--rename'
expect 'vornis -' '--dat --help --no-dat --no-mouse --size= --version --view= -V -h (nospace)'
expect 'vornis --view=' 'columns long'
expect 'vornis info -' '--dat --help --json --no-dat --recursive -h -r'
expect 'vornis rename -' '--dat --dry-run --help --recursive -h -n -r'
expect 'vornis info --json ' 'a.smc roms'
expect 'vornis convert --' '--force --help --output-dir= --quiet --recursive --to= --verbose (nospace)'
expect 'vornis convert -' '--force --help --output-dir= --quiet --recursive --to= --verbose -f -h -o -q -r -t -v (nospace)'
expect 'vornis convert --f' '--force'
# An option that takes its value after "=" leaves the cursor on the "=".
expect 'vornis convert --t' '--to= (nospace)'
expect 'vornis convert -r --out' '--output-dir= (nospace)'
expect 'vornis convert --to=' 'fig gd3 mgd rom sfc smc swc ufo'
expect 'vornis convert --to=s' 'sfc smc swc'
expect 'vornis convert --to ' 'fig gd3 mgd rom sfc smc swc ufo'
expect 'vornis convert -r -t r' 'rom'
expect 'vornis convert -o ' 'roms'
expect 'vornis convert --output-dir=' 'roms'
expect 'vornis convert -t smc -r ' 'a.smc roms'
expect 'vornis patch --' '--dat --force --headered --headerless --help --make-bps --make-ips --no-dat --output'
expect 'vornis patch -o ' 'a.smc roms'
exit $status
