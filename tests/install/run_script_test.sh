#!/usr/bin/env bash
# usage: run_script_test.sh SOURCE_DIR
# ./run in a copy of the tree, twice, with its keys from a pipe: both starts use the one demo folder
# build/demo, each begins from a fresh copy of examples/dir.lst (the second run's backup is the
# original list, not the first run's sorted one), no temporary folder is left behind, the build
# is given CMAKE_BUILD_PARALLEL_LEVEL's jobs, and kelvora-keys (which README's Troubleshooting
# points at) is built.
set -euo pipefail
export LC_ALL=C
source="$1"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$source/tests/install/headless_run.sh"
unset CMAKE_GENERATOR CMAKE_BUILD_TYPE CXXFLAGS COMSPEC

tar -C "$source" --exclude=./build --exclude=./.git -cf - . | (mkdir "$scratch/tree" && tar -C "$scratch/tree" -xf -)
# A ninja that notes its arguments before it builds, found first on PATH.
mkdir "$scratch/bin" "$scratch/tmp"
real=$(command -v ninja)
printf '#!/bin/sh\necho "$*" >>"%s/ninja-arguments.txt"\nexec "%s" "$@"\n' "$scratch" "$real" \
    >"$scratch/bin/ninja"
chmod +x "$scratch/bin/ninja"

demo="$scratch/tree/build/demo"
for start in first second; do
    output=$(printf '\rn\r' | PATH="$scratch/bin:$PATH" TMPDIR="$scratch/tmp" CMAKE_BUILD_PARALLEL_LEVEL=3 \
        "$scratch/tree/run" 2>"$scratch/errors.txt") || fail "$start ./run: status $?: $(cat "$scratch/errors.txt")"
    tail -1 <<<"$output" | grep -qx "kelvora ran in $demo" ||
        fail "$start ./run did not run in $demo: $(tail -1 <<<"$output")"
    cmp -s "$demo/dir-lst.old" "$source/examples/dir.lst" ||
        fail "$start ./run did not start from a fresh copy of examples/dir.lst"
    plainSortTexts "$demo/dir.lst" | sort -f -c || fail "$start ./run left dir.lst unsorted"
done
[ -z "$(ls -A "$scratch/tmp")" ] || fail "./run left folders in TMPDIR: $(ls -A "$scratch/tmp")"
grep -q -- '-j 3' "$scratch/ninja-arguments.txt" ||
    fail "the build was not given CMAKE_BUILD_PARALLEL_LEVEL's jobs: $(cat "$scratch/ninja-arguments.txt")"
[ -x "$scratch/tree/build/run/terminal/kelvora-keys" ] || fail "./run did not build kelvora-keys"

# A folder of the user's own is used as it is, and nothing is made in build/demo for it.
rm -rf "$demo"
mkdir "$scratch/mine"
cp "$source/examples/dir.lst" "$scratch/mine/"
output=$(printf '\rn\r' | "$scratch/tree/run" "$scratch/mine" 2>"$scratch/errors.txt") ||
    fail "./run DIR: status $?: $(cat "$scratch/errors.txt")"
tail -1 <<<"$output" | grep -qx "kelvora ran in $scratch/mine" || fail "./run DIR: $(tail -1 <<<"$output")"
cmp -s "$scratch/mine/dir-lst.old" "$source/examples/dir.lst" || fail "./run DIR did not run in DIR"
[ ! -e "$demo" ] || fail "./run DIR made the demo folder"
