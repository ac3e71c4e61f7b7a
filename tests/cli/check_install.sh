#!/usr/bin/env bash
# What `cmake --install` puts in place, staged under a DESTDIR: the program, its compressed
# manual page and its bash completion. check_install.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /opt/vornis >/dev/null
fail=0
for f in bin/vornis share/man/man1/vornis.1.gz share/bash-completion/completions/vornis; do
  [ -f "$stage/opt/vornis/$f" ] || { echo "not installed: $f" >&2; fail=1; }
done
[ -x "$stage/opt/vornis/bin/vornis" ] || { echo "the program is not executable" >&2; fail=1; }
gzip -t "$stage/opt/vornis/share/man/man1/vornis.1.gz" || fail=1
"$stage/opt/vornis/bin/vornis" --version | grep -q '^vornis ' || { echo "the program does not run" >&2; fail=1; }
exit $fail
