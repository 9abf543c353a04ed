#!/usr/bin/env bash
# usage: installed_tree_test.sh BUILD_DIR SOURCE_DIR VERSION
# Installs the build with --prefix and with DESTDIR and from the .tar.gz package, moves each tree,
# and runs a whole headless run through its bin/kelvora and through a symlink to it, and lists
# through its bin/kelvora-list; checks the installed documentation and the launcher's answers to
# its arguments.
set -euo pipefail
export LC_ALL=C
build="$1" source="$2" version="$3"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$source/tests/install/headless_run.sh"

# checkTree ROOT: the installed files are there, and runs work through ROOT/bin/kelvora, a symlink
# to it and a relative symlink to that symlink, and with an empty COMSPEC as with none.
checkTree() {
    local root="$1" file
    for file in bin/kelvora bin/kelvora-list libexec/kelvora/kelvora libexec/kelvora/kelvora-command \
        libexec/kelvora/kelvora-keys share/man/man1/kelvora.1.gz share/man/man1/kelvora-command.1.gz \
        share/man/man1/kelvora-list.1.gz share/doc/kelvora/README.md share/doc/kelvora/copyright \
        share/doc/kelvora/changelog.gz share/doc/kelvora/examples/dir.lst \
        share/bash-completion/completions/kelvora share/bash-completion/completions/kelvora-list; do
        [ -f "$root/$file" ] || fail "$root: $file is not installed"
    done
    checkHeadlessRun "$root/bin/kelvora"
    checkHeadlessRun "$root/bin/kelvora" COMSPEC=
    mkdir -p "$scratch/links"
    ln -sfn "$root/bin/kelvora" "$scratch/links/kelvora"
    checkHeadlessRun "$scratch/links/kelvora"
    ln -sfn kelvora "$scratch/links/kv"
    checkHeadlessRun "$scratch/links/kv"
    checkListTool "$root/bin/kelvora-list" "$root/bin/kelvora"
    ln -sfn "$root/bin/kelvora-list" "$scratch/links/kelvora-list"
    checkListTool "$scratch/links/kelvora-list" "$scratch/links/kelvora"
}

# The program's answers to its options, passed on by the launcher; a usage error starts nothing,
# so it leaves its folder empty.
checkArguments() {
    local launcher="$1" dir output
    [ "$("$launcher" --version)" = "kelvora $version" ] || fail "--version: $("$launcher" --version)"
    [ "$("$launcher" -V)" = "kelvora $version" ] || fail "-V"
    "$launcher" --help | grep -q '^Usage: kelvora' || fail "--help gives no usage"
    "$launcher" -h | grep -q '^Usage: kelvora' || fail "-h gives no usage"
    for arguments in "--bogus" "-x" "--lis" "--help=1" "one two"; do
        dir=$(mktemp -d "$scratch/usage.XXXXXX")
        # shellcheck disable=SC2086 # the words of each case are meant to split
        if output=$(cd "$dir" && "$launcher" $arguments </dev/null 2>stderr.txt); then
            fail "kelvora $arguments: status 0"
        else
            [ $? -eq 2 ] || fail "kelvora $arguments: status other than 2"
        fi
        [ -z "$output" ] || fail "kelvora $arguments wrote to standard output: $output"
        grep -q "^Try 'kelvora --help' for more information.\$" "$dir/stderr.txt" ||
            fail "kelvora $arguments: no line pointing to --help"
        rm "$dir/stderr.txt"
        [ -z "$(ls -A "$dir")" ] || fail "kelvora $arguments started the program"
    done
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
mv "$scratch/prefix" "$scratch/moved-prefix"
checkTree "$scratch/moved-prefix"
checkArguments "$scratch/moved-prefix/bin/kelvora"

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/kelvora >/dev/null
mv "$scratch/stage/opt/kelvora" "$scratch/moved-stage"
checkTree "$scratch/moved-stage"

cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$scratch/packages" >/dev/null
mkdir "$scratch/unpacked"
tar -xzf "$scratch/packages"/kelvora-"$version"-*.tar.gz -C "$scratch/unpacked"
checkTree "$(echo "$scratch/unpacked"/kelvora-"$version"-*)"
echo "installed trees: prefix, DESTDIR and .tar.gz all ran"
