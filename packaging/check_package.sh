#!/usr/bin/env bash
# Checks that a built Debian package holds what an installed vornis needs, and declares what it
# runs on: check_package.sh DEB
set -euo pipefail
deb=${1:?usage: check_package.sh DEB}
list=$(dpkg-deb -c "$deb" | awk '{print $6}')
status=0
for f in ./usr/bin/vornis ./usr/share/man/man1/vornis.1.gz \
         ./usr/share/bash-completion/completions/vornis; do
  grep -qxF -- "$f" <<<"$list" || { echo "missing from $deb: $f" >&2; status=1; }
done
# Nothing of the build tree, the tests or the benchmarks.
if grep -Ev '^\./usr/(bin/vornis|share/man/man1/vornis\.1\.gz|share/bash-completion/completions/vornis)$' \
     <<<"$list" | grep -Ev '/$'; then
  echo "unexpected files in $deb (above)" >&2
  status=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw6 zlib1g; do
  grep -q "$lib" <<<"$depends" || { echo "$deb does not depend on $lib: $depends" >&2; status=1; }
done
[ $status -eq 0 ] && echo "$deb: $(wc -l <<<"$list") entries, Depends: $depends"
exit $status
