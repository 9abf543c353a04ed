#!/usr/bin/env bash
# usage: readme_commands_test.sh SOURCE_DIR BUILD_DIR
# The README's cmake and ctest lines, as written, from the top of a scratch copy of the tree
# (where the README says to run them) whose build/test is this build: every configuration is made
# for real (with Ninja), every build is a dry run (`-- -n`: the folder and its targets are checked,
# the compiling is left to the builds of ./test and the installation tests), and every ctest line
# lists the tests it selects (`-N`), which must be some. The installs are not run, only their build
# folder looked for, and no line is run for a compiler this machine lacks.
set -euo pipefail
export LC_ALL=C
source="$1" build="$2"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Ninja's dry run follows the whole graph, where make's stops at the first library it would have
# to build; the builds with make are made for real by plain_build and debian_package_lintian.
export CMAKE_GENERATOR=Ninja
unset CMAKE_BUILD_TYPE CXXFLAGS

# The README's commands: the lines of its code blocks and its inline code, comments dropped and
# each `&&` a line of its own; only those of cmake and ctest.
commands() {
    {
        awk '/^```/ { inside = !inside; next } inside' "$source/README.md"
        grep -o '`[^`]*`' "$source/README.md" | tr -d '`'
    } | sed -e 's/ \{2,\}#.*//' -e 's/ && /\n/g' | grep -E '^(cmake|ctest) '
}

tar -C "$source" --exclude=./build --exclude=./.git -cf - . | (mkdir "$scratch/tree" && tar -C "$scratch/tree" -xf -)
mkdir "$scratch/tree/build"
ln -s "$build" "$scratch/tree/build/test"
cd "$scratch/tree"

checked=0
unconfigured=()
while read -r line; do
    read -ra words <<<"$line"
    folder=""
    for ((i = 0; i < ${#words[@]} - 1; i++)); do
        case "${words[i]}" in -B | --build | --test-dir) folder="${words[i + 1]}" ;; esac
    done
    if [ "${words[1]}" = --install ]; then
        [ -f "${words[2]:-}/cmake_install.cmake" ] || fail "$line: names no build folder"
        echo "not run (an install), its build folder there: $line"
        continue
    fi
    if [[ $line == *"-DCMAKE_CXX_COMPILER="* ]]; then
        compiler="${line#*-DCMAKE_CXX_COMPILER=}"
        if ! command -v "${compiler%% *}" >/dev/null; then
            echo "not run (no ${compiler%% *}): $line"
            unconfigured+=("$folder")
            continue
        fi
    fi
    if [ -n "$folder" ] && [[ " ${unconfigured[*]} " == *" $folder "* ]]; then
        echo "not run ($folder was not configured): $line"
        continue
    fi
    case "${words[0]} ${words[1]}" in
        "cmake --build") "${words[@]}" -- -n >"$scratch/log.txt" 2>&1 ;;
        cmake*) "${words[@]}" >"$scratch/log.txt" 2>&1 ;;
        ctest*) "${words[@]}" -N >"$scratch/log.txt" 2>&1 ;;
    esac || fail "$line: $(tail -30 "$scratch/log.txt")"
    if [ "${words[0]}" = ctest ]; then
        grep -qE '^Total Tests: [1-9]' "$scratch/log.txt" || fail "$line selects no test: $(cat "$scratch/log.txt")"
    fi
    echo "ran: $line"
    checked=$((checked + 1))
done < <(commands)
[ "$checked" -gt 0 ] || fail "no cmake or ctest line found in the README"
