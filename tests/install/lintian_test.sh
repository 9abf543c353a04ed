#!/usr/bin/env bash
# usage: lintian_test.sh SOURCE_DIR VERSION
# A packager's Release build of this tree made into a .deb: the programs are hardened (PIE, full
# RELRO with immediate binding, stack protector, fortified calls) and stripped of the compiler's
# notes, the documentation is what Debian asks for (machine-readable copyright, a compressed change
# log whose newest entry is this version, compressed manual pages), and lintian, pedantic and with
# its informational tags, reports no tag other than those raised by the program's own message
# texts. The Maintainer field is a name and an address, and the packager's own when given. Skipped
# (77) without Debian's packaging tools; without lintian everything else is checked and the test
# then reports itself skipped.
set -euo pipefail
export LC_ALL=C
source="$1" version="$2"
for tool in dpkg-deb dpkg-shlibdeps readelf gzip; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-lintian.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"
unset CMAKE_GENERATOR CMAKE_BUILD_TYPE CXXFLAGS LDFLAGS

cmake -S "$source" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >"$scratch/log.txt" 2>&1 || fail "configure: $(cat "$scratch/log.txt")"
cmake --build "$scratch/build" >"$scratch/log.txt" 2>&1 || fail "build: $(tail -40 "$scratch/log.txt")"
cpack --config "$scratch/build/CPackConfig.cmake" -G DEB -B "$scratch/packages" \
    >"$scratch/log.txt" 2>&1 || fail "cpack: $(cat "$scratch/log.txt")"
package=$(echo "$scratch/packages/kelvora_${version}"_*.deb)
[ -f "$package" ] || fail "no package kelvora_${version}_*.deb"
dpkg-deb -x "$package" "$scratch/root"
maintainer=$(dpkg-deb -f "$package" Maintainer)
[ "$maintainer" = "The kelvora authors <kelvora@example.org>" ] || fail "Maintainer: $maintainer"

# The Maintainer is the packager's to set, and one without a name and an address is refused.
cmake -S "$source" -B "$scratch/contact" -DBUILD_TESTING=OFF \
    -DKELVORA_PACKAGE_CONTACT="A. Packager <packager@example.net>" >"$scratch/log.txt" 2>&1 ||
    fail "configure with a contact: $(cat "$scratch/log.txt")"
grep -qF 'set(CPACK_PACKAGE_CONTACT "A. Packager <packager@example.net>")' \
    "$scratch/contact/CPackConfig.cmake" || fail "the given contact is not the package's"
if cmake -S "$source" -B "$scratch/no-address" -DBUILD_TESTING=OFF \
    -DKELVORA_PACKAGE_CONTACT="Packager" >"$scratch/log.txt" 2>&1; then
    fail "a contact without an address was accepted"
fi
grep -q 'KELVORA_PACKAGE_CONTACT is "Packager"' "$scratch/log.txt" ||
    fail "no reason for refusing the contact: $(cat "$scratch/log.txt")"

for elf in "$scratch"/root/usr/libexec/kelvora/{kelvora,kelvora-command,kelvora-keys} \
    "$scratch/root/usr/bin/kelvora-list"; do
    program=${elf##*/}
    [ -f "$elf" ] || fail "$program is not in the package"
    # grep reads all of a pipe here: stopping at the first match (-q) could end the writer with
    # SIGPIPE, and pipefail would take that for a failed check.
    readelf -h "$elf" | grep 'Type:.*DYN' >/dev/null || fail "$program is not position-independent"
    readelf -d "$elf" | grep 'FLAGS_1).*PIE' >/dev/null || fail "$program is not a PIE executable"
    readelf -d "$elf" | grep 'BIND_NOW' >/dev/null || fail "$program is not linked with -z now"
    readelf -l "$elf" | grep 'GNU_RELRO' >/dev/null || fail "$program has no RELRO segment"
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    # kelvora-list hands no buffer whose size the compiler knows to a function with a checked
    # form, so none of its calls becomes one; the flag itself is checked on every source below.
    if [ "$program" != kelvora-list ]; then
        grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "$program calls no fortified function"
    fi
    sections=$(readelf -S -W "$elf")
    if grep -qE '\.(symtab|comment|note) ' <<<"$sections"; then
        fail "$program is not stripped: $(grep -E '\.(symtab|comment|note) ' <<<"$sections")"
    fi
done
# Every source of the packaged programs is compiled with the fortified checks.
commands=$(grep -c '"command":' "$scratch/build/compile_commands.json")
fortified=$(grep '"command":' "$scratch/build/compile_commands.json" | grep -c -- '-D_FORTIFY_SOURCE=2')
[ "$commands" -gt 0 ] && [ "$fortified" -eq "$commands" ] ||
    fail "$fortified of $commands sources are compiled with -D_FORTIFY_SOURCE=2"

doc="$scratch/root/usr/share/doc/kelvora"
head -1 "$doc/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format: $(head -1 "$doc/copyright")"
grep -q '^License: Expat$' "$doc/copyright" || fail "copyright names no Expat license"
[ ! -e "$doc/LICENSE" ] || fail "the license text is there twice: LICENSE beside copyright"
gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip data"
newest=$(gzip -dc "$doc/changelog.gz" | head -1)
[[ $newest == "kelvora ($version) "* ]] || fail "the newest change log entry is not $version: $newest"
for page in kelvora.1.gz kelvora-command.1.gz kelvora-list.1.gz; do
    gzip -t "$scratch/root/usr/share/man/man1/$page" || fail "$page is not gzip data"
done
# The same input gives the same compressed bytes (no name, no time stamp in the gzip header).
cmp -s "$doc/changelog.gz" <(gzip -9n -c "$source/packaging/changelog") ||
    fail "changelog.gz is not what gzip -9n makes"

command -v lintian >/dev/null || { echo "no lintian: its check skipped"; exit 77; }
# As root lintian warns about running as root on stderr; that line is not about the package.
status=0
report=$(lintian -I -E --pedantic --fail-on error,warning "$package" 2>"$scratch/lintian.txt") ||
    status=$?
[ $status -eq 0 ] || fail "lintian status $status: $report $(cat "$scratch/lintian.txt")"
# Tags raised by the program's own texts (such as the specified message " dont know the error"),
# and the one for kelvora-list, which has no call that could become a checked one (see above).
messageTags='^I: kelvora: (spelling-error-in-binary|typo-in-manual-page) '
uncheckableCalls='^I: kelvora: hardening-no-fortify-functions \[usr/bin/kelvora-list\]$'
if unexpected=$(grep -Ev "$messageTags|$uncheckableCalls" <<<"$report" | grep -E '^[EWIPX]: '); then
    fail "lintian: $unexpected"
fi
echo "$report"
