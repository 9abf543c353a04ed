#!/usr/bin/env bash
# usage: plain_build_test.sh SOURCE_DIR
# A packager's plain build, `cmake -S SOURCE -B BUILD && cmake --build BUILD`, with GoogleTest and
# libvterm hidden (GoogleTest's package disabled, pkg-config shown only the terminal library):
# the program and the interpreter build, and the tests are left out. Then a configuration with
# only libvterm hidden, and the terminal library through CMake's own Curses search, with
# pkg-config hidden as well.
set -euo pipefail
source="$1"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-plain.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
export CMAKE_BUILD_PARALLEL_LEVEL=4
# Only what the tree has itself decides: no generator or options from the caller's environment.
unset CMAKE_GENERATOR CMAKE_BUILD_TYPE CXXFLAGS

mkdir "$scratch/pkgconfig"
cp "$(pkg-config --variable=pcfiledir tinfo)/tinfo.pc" "$scratch/pkgconfig/"
PKG_CONFIG_LIBDIR="$scratch/pkgconfig" cmake -S "$source" -B "$scratch/build" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$scratch/configure.txt" 2>&1 ||
    fail "configure: $(cat "$scratch/configure.txt")"
grep -q "GoogleTest not found" "$scratch/configure.txt" || fail "GoogleTest was not hidden"
cmake --build "$scratch/build" >"$scratch/build.txt" 2>&1 || fail "build: $(tail -40 "$scratch/build.txt")"
for program in app/kelvora interpreter/kelvora-command terminal/kelvora-keys; do
    [ -x "$scratch/build/$program" ] || fail "$program was not built"
done
if ls "$scratch/build"/*/*_tests >/dev/null 2>&1; then
    fail "test programs were built without GoogleTest"
fi

# GoogleTest there but libvterm hidden: only the end-to-end tests are left out.
PKG_CONFIG_LIBDIR="$scratch/pkgconfig" cmake -S "$source" -B "$scratch/no-vterm" \
    >"$scratch/configure.txt" 2>&1 || fail "configure without libvterm: $(cat "$scratch/configure.txt")"
grep -q "libvterm not found" "$scratch/configure.txt" || fail "libvterm was not hidden"
if grep -q "GoogleTest not found" "$scratch/configure.txt"; then
    fail "GoogleTest was not found: the check without libvterm needs it"
fi

cmake -S "$source" -B "$scratch/curses" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >"$scratch/configure.txt" 2>&1 ||
    fail "configure without pkg-config: $(cat "$scratch/configure.txt")"
grep -q "Terminal library: .*curses" "$scratch/configure.txt" ||
    fail "the Curses search was not used: $(grep 'Terminal library' "$scratch/configure.txt")"
cmake --build "$scratch/curses" --target kelvora-keys >"$scratch/build.txt" 2>&1 ||
    fail "build with Curses: $(tail -40 "$scratch/build.txt")"
echo "plain build without GoogleTest and libvterm, without libvterm alone, and with Curses: all passed"
