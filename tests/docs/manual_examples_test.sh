#!/usr/bin/env bash
# usage: manual_examples_test.sh SOURCE_DIR BUILD_DIR
# The examples of the manual pages, as written, through this build installed in a scratch folder:
# every absolute path of an example below /srv, /tmp or /usr is taken inside that folder (the
# installed tree is its usr/), and the files an example starts from are put there first. Checks
# what each page's examples leave: the sorted lists with their backups, the listing read back,
# and the interpreter's copies and sorted files.
set -euo pipefail
export LC_ALL=C
source="$1" build="$2"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-examples.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
. "$source/tests/install/headless_run.sh"

# The shell text of PAGE's EXAMPLES section: its literal blocks and one-line displays, with the
# roff escapes of a backslash, a hyphen and an empty word written out.
examples() {
    awk '
        /^\.Sh / { inside = ($2 == "EXAMPLES"); next }
        !inside { next }
        /^\.Bd -literal/ { literal = 1; next }
        /^\.Ed/ { literal = 0; next }
        literal { print; next }
        /^\.Dl / { sub(/^\.Dl /, ""); print }' "$1" |
        sed -e 's/\\e/\\/g' -e 's/\\-/-/g' -e 's/\\&//g' |
        sed -E "s#(^|[ \"'=:])/(srv|tmp|usr)/#\\1$scratch/\\2/#g"
}

# runExamples PAGE FOLDER: runs PAGE's examples in FOLDER, their output kept in FOLDER.out.
runExamples() {
    local script
    script=$(examples "$source/man/$1")
    [ -n "$script" ] || fail "$1 has no examples"
    (cd "$2" && PATH="$scratch/usr/bin:$PATH" bash -euo pipefail -c "$script") >"$2.out" 2>&1 ||
        fail "the examples of $1 failed: $(cat "$2.out")"
}

cmake --install "$build" --prefix "$scratch/usr" >"$scratch/install.txt" 2>&1 ||
    fail "install: $(cat "$scratch/install.txt")"
example="$scratch/usr/share/doc/kelvora/examples/dir.lst"

mkdir -p "$scratch/srv/lists" "$scratch/tmp" "$scratch/home"
cp "$example" "$scratch/srv/lists/one.lst"
cp "$example" "$scratch/srv/lists/two.lst"
runExamples kelvora.1 "$scratch/home"
for list in one two; do
    plainSortTexts "$scratch/srv/lists/$list.lst" | sort -f -c || fail "kelvora.1: $list.lst is not sorted"
    cmp -s "$scratch/srv/lists/$list-lst.old" "$example" || fail "kelvora.1: $list.lst has no backup"
done
plainSortTexts "$scratch/tmp/try/dir.lst" | sort -f -c || fail "kelvora.1: the example list is not sorted"
grep -q '║ 1  Address book' "$scratch/home.out" ||
    fail "kelvora.1: the listing was not read back: $(cat "$scratch/home.out")"

commands="$scratch/commands"
mkdir "$commands"
cp "$example" "$commands/dir.lst"
printf 'pear\nApple\nfig\n' >"$commands/sortdir2"
printf 'the listing\r\n' >"$commands/dir"
printf 'Zoe\nadam\nMax\n' >"$commands/names.txt"
runExamples kelvora-command.1 "$commands"
cmp -s "$commands/dir-lst.old" "$example" || fail "kelvora-command.1: dir-lst.old is not a copy of dir.lst"
cmp -s "$commands/dir.old" "$commands/dir" || fail "kelvora-command.1: dir.old is not a copy of dir"
cmp -s "$commands/sortdir3" <(sort -f "$commands/sortdir2") || fail "kelvora-command.1: sortdir3 is not sorted"
cmp -s "$commands/sorted.txt" <(sort -f "$commands/names.txt") ||
    fail "kelvora-command.1: sorted.txt is not sorted"
echo "the examples of kelvora.1 and kelvora-command.1 ran"
