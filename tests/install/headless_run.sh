# Shell functions for the installation tests, sourced by them: a whole headless run through an
# installed launcher, checked on the files it leaves. Needs $source (the source tree) and $scratch
# (a temporary folder).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The 96-byte records of a list file, one a line.
records() {
    fold -b -w 96 "$1"
    echo
}

# The sort texts of a list file's records with the code page 437 accented letters as their plain
# capitals, one a line, so that `sort -f` can tell whether the list is in order.
plainSortTexts() {
    records "$1" | cut -b 61-96 | tr '\200-\232\240-\245' 'CUEAAAACEEEIIIAAEAAOOOUUYOUAIOUNN'
}

# checkHeadlessRun LAUNCHER [NAME=VALUE...]: runs the example list through LAUNCHER in a fresh
# folder, keys from a pipe and the screen into a file, with COMSPEC unset unless an assignment
# sets it, and checks the sorted list, its backup and the final screen.
checkHeadlessRun() {
    local launcher="$1" dir
    shift
    local run="$launcher${*:+ with $*}"
    dir=$(mktemp -d "$scratch/run.XXXXXX")
    cp "$source/examples/dir.lst" "$dir/dir.lst"
    (cd "$dir" && printf '\rn\r' | env -u COMSPEC "$@" "$launcher" >screen.txt 2>errors.txt) ||
        fail "$run ended with status $?: $(cat "$dir/errors.txt")"
    [ "$(wc -l <"$dir/screen.txt")" -eq 25 ] || fail "$run: the final screen is not 25 lines"
    grep -q "Your dir.lst file has been backed up to a file named dir-lst.old" "$dir/screen.txt" ||
        fail "$run: no backup message on the final screen: $(cat "$dir/screen.txt")"
    cmp -s "$dir/dir-lst.old" "$source/examples/dir.lst" ||
        fail "$run: dir-lst.old differs from the original list"
    cmp -s <(records "$dir/dir.lst" | sort) <(records "$source/examples/dir.lst" | sort) ||
        fail "$run: dir.lst does not hold the original records"
    if cmp -s "$dir/dir.lst" "$source/examples/dir.lst"; then
        fail "$run: dir.lst was left in its original order"
    fi
    plainSortTexts "$dir/dir.lst" | sort -f -c ||
        fail "$run: dir.lst is not in order of its sort texts"
    if [ ! -f "$dir/dir" ] || [ -s "$dir/dir" ]; then
        fail "$run: dir is not an empty file after n"
    fi
}

# checkListTool TOOL LAUNCHER: through the installed kelvora-list TOOL, the example list goes to CSV
# and back byte for byte, and a list made from CSV is sorted by LAUNCHER and shown in order.
checkListTool() {
    local tool="$1" launcher="$2" dir
    dir=$(mktemp -d "$scratch/list.XXXXXX")
    [ "$("$tool" --version)" = "kelvora-list $version" ] || fail "$tool --version: $("$tool" --version)"
    (cd "$dir" && "$tool" export "$source/examples/dir.lst" | "$tool" import copy.lst) ||
        fail "$tool: export | import failed"
    cmp -s "$dir/copy.lst" "$source/examples/dir.lst" || fail "$tool: copy.lst differs from dir.lst"
    (cd "$dir" && printf 'Ann,Smith,Zoe\nBob,Jones,Adam\n' | "$tool" import people.lst) ||
        fail "$tool: import failed"
    [ "$(stat -c %s "$dir/people.lst")" -eq 192 ] || fail "$tool: people.lst is not 192 bytes"
    (cd "$dir" && env -u COMSPEC "$launcher" --list=people --no-listing . >/dev/null 2>&1) ||
        fail "$launcher did not sort people.lst"
    [ "$(cd "$dir" && "$tool" export people.lst | head -1)" = "Bob,Jones,Adam" ] ||
        fail "$tool: people.lst is not shown sorted"
    (cd "$dir" && "$tool" check people.lst >/dev/null) || fail "$tool check: status $?"
    if "$tool" import </dev/null 2>/dev/null; then
        fail "$tool import without LIST: status 0"
    else
        [ $? -eq 2 ] || fail "$tool import without LIST: status other than 2"
    fi
}
