#!/usr/bin/env bash
# Checks that a built Debian package holds what an installed vornis needs and nothing else, and
# declares what it runs on: check_package.sh DEB
set -euo pipefail
deb=${1:?usage: check_package.sh DEB}
list=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/vornis ./usr/share/man/man1/vornis.1.gz
  ./usr/share/bash-completion/completions/vornis
  ./usr/share/doc/vornis/copyright ./usr/share/doc/vornis/changelog.gz)
status=0
for f in "${expected[@]}"; do
  grep -qxF -- "$f" <<<"$list" || { echo "missing from $deb: $f" >&2; status=1; }
done
# Nothing of the build tree, the tests or the benchmarks.
if grep -vxF -f <(printf '%s\n' "${expected[@]}") <<<"$list" | grep -Ev '/$'; then
  echo "unexpected files in $deb (above)" >&2
  status=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
# The C++ runtime is a shared library, so its security updates reach the program.
# libarchive is loaded only when first used, so it is named in debian/control; nettle's SHA-1
# is linked in.
for lib in libc6 libtinfo6 zlib1g libzstd1 libstdc++6 libarchive13; do
  grep -q "$lib" <<<"$depends" || { echo "$deb does not depend on $lib: $depends" >&2; status=1; }
done
[ $status -eq 0 ] && echo "$deb: $(wc -l <<<"$list") entries, Depends: $depends"
exit $status
