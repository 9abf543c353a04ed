#!/usr/bin/env bash
# The Debian package's Maintainer as the configure takes it: a name and an address is kept, the
# address-less default of earlier versions found in an old build folder becomes today's default,
# and anything else stops the configure with a message.
# usage: package_contact_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
configure() {  # CONTACT -> the cached value, or the configure's error on standard error
  rm -rf "$scratch/build"
  cmake -S "$source_dir" -B "$scratch/build" -DBUILD_TESTING=OFF -DKELVORA_PACKAGE_CONTACT="$1" \
        >"$scratch/out" 2>&1 || return 1
  sed -n 's/^KELVORA_PACKAGE_CONTACT:STRING=//p' "$scratch/build/CMakeCache.txt"
}
expect() {  # CONTACT EXPECTED
  local got
  if got=$(configure "$1"); then :; else got="refused"; fi
  if [[ $got != "$2" ]]; then
    echo "FAIL: \"$1\" gave \"$got\", expected \"$2\""
    status=1
  fi
}

expect "A. Maintainer <maintainer@example.org>" "A. Maintainer <maintainer@example.org>"
expect "The kelvora authors" "The kelvora authors <kelvora@example.org>"
expect "nobody" "refused"
expect "<only@address.org>" "refused"
grep -q 'give a name and an' "$scratch/out" || { echo "FAIL: no message"; status=1; }
exit $status
