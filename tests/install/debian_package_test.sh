#!/usr/bin/env bash
# usage: debian_package_test.sh BUILD_DIR SOURCE_DIR VERSION
# Makes the .deb, checks its control fields, unpacks it into a scratch root with dpkg -x and runs a
# whole headless run through the unpacked launcher and through a symlink to it, and lists through
# the unpacked kelvora-list. With dpkg-shlibdeps or file hidden (a non-executable file bound over
# it in a mount namespace of its own) cpack must refuse to make a .deb, saying what installs them,
# instead of one without its Depends. Skipped (77) without Debian's packaging tools; where no mount
# namespace can be had (not root), everything else is checked and the test then reports itself
# skipped.
set -euo pipefail
export LC_ALL=C
build="$1" source="$2" version="$3"
for tool in dpkg dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$source/tests/install/headless_run.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/packages" >/dev/null
package=$(echo "$scratch/packages"/kelvora_"$version"_*.deb)
[ -f "$package" ] || fail "no package kelvora_${version}_*.deb"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = kelvora ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
# grep reads all of a pipe here: stopping at the first match (-q) could end the writer with
# SIGPIPE, and pipefail would take that for a failed check.
field Depends | grep 'libc6' >/dev/null || fail "Depends lacks libc6: $(field Depends)"
field Depends | grep 'libtinfo6\|libncursesw6\|libncurses6' >/dev/null ||
    fail "Depends lacks the terminal library: $(field Depends)"
field Description | grep 'alphabetical order' >/dev/null || fail "Description: $(field Description)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "Description has no long text"

dpkg -x "$package" "$scratch/root"
for file in usr/bin/kelvora usr/bin/kelvora-list usr/share/man/man1/kelvora.1.gz \
    usr/share/man/man1/kelvora-list.1.gz usr/share/bash-completion/completions/kelvora-list \
    usr/share/doc/kelvora/copyright; do
    [ -f "$scratch/root/$file" ] || fail "$file is not in the package"
done
checkHeadlessRun "$scratch/root/usr/bin/kelvora"
mkdir "$scratch/links"
ln -s "$scratch/root/usr/bin/kelvora" "$scratch/links/kelvora"
checkHeadlessRun "$scratch/links/kelvora"
checkListTool "$scratch/root/usr/bin/kelvora-list" "$scratch/root/usr/bin/kelvora"
echo "Depends: $(field Depends)"

if ! unshare --mount true 2>/dev/null; then
    echo "no mount namespace: the refusal without dpkg-shlibdeps or file not checked"
    exit 77
fi
for tool in dpkg-shlibdeps file; do
    status=0
    unshare --mount --propagation private bash -c 'mount --bind /dev/null "$1" && shift && exec "$@"' \
        bash "$(command -v "$tool")" cpack --config "$build/CPackConfig.cmake" -G DEB \
        -B "$scratch/without-$tool" >"$scratch/log.txt" 2>&1 || status=$?
    [ $status -ne 0 ] || fail "cpack made a .deb without $tool: $(cat "$scratch/log.txt")"
    grep -q "scripts/install-packages package installs them" "$scratch/log.txt" ||
        fail "cpack without $tool did not say what installs it: $(cat "$scratch/log.txt")"
    if ls "$scratch/without-$tool"/*.deb >/dev/null 2>&1; then
        fail "cpack without $tool left a package"
    fi
done
