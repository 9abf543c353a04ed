#!/usr/bin/env bash
# Whole headless alphabetizing runs (answers piped in) over generated list files, timed next to a
# short Python script that does the same job in memory: copy the file, sort the records by
# sortText with the same collation, write them back. Both run here, in this run, on the same file.
# A second, untimed run under strace counts the system calls of kelvora's own process (not of the
# commands it starts), per record.
#
# usage: bench/alphabetize_bench.sh [RECORDS...]   (default: 10000 1000000 4000000)
# Needs a release build: cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
# (and strace and Python 3, which it installs when they are missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVORA_BUILD:-$root/build/release}"
program="$build/app/kelvora"
interpreter="$build/interpreter/kelvora-command"
[ -x "$program" ] && [ -x "$interpreter" ] || {
    echo "build first: cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&" \
         "cmake --build build/release" >&2
    exit 1
}
"$root/scripts/install-packages" bench
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 1000000 4000000)
work="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

seconds() { python3 -c "import sys; print(f'{float(sys.argv[1]):.2f}')" "$1"; }

printf '%10s %12s %12s %8s %14s %14s\n' records kelvora_s python_s ratio kelvora_peak_MiB \
    syscalls/record
for records in "${sizes[@]}"; do
    python3 "$root/bench/make_list.py" "$records" "$work/list.lst"

    rm -rf "$work/run" && mkdir "$work/run" && cp "$work/list.lst" "$work/run/dir.lst"
    # Each timed run starts with nothing left to write back from the one before.
    sync
    start=$(date +%s.%N)
    printf '\rn\r' > "$work/keys"
    (cd "$work/run" && COMSPEC="$interpreter" \
        python3 "$root/bench/own_peak_memory.py" "$work/peak" "$work/keys" "$program")
    end=$(date +%s.%N)
    ours=$(python3 -c "print($end - $start)")
    peak_kib=$(tail -1 "$work/peak")

    rm -rf "$work/ref" && mkdir "$work/ref" && cp "$work/list.lst" "$work/ref/dir.lst"
    sync
    start=$(date +%s.%N)
    python3 "$root/bench/reference_sort.py" "$work/ref/dir.lst"
    end=$(date +%s.%N)
    reference=$(python3 -c "print($end - $start)")

    if ! cmp -s "$work/run/dir.lst" "$work/ref/dir.lst"; then
        echo "results differ for $records records" >&2
        exit 1
    fi
    rm -rf "$work/run" "$work/ref"

    # strace without -f follows kelvora alone: the interpreter's calls are not counted.
    rm -rf "$work/traced" && mkdir "$work/traced" && cp "$work/list.lst" "$work/traced/dir.lst"
    (cd "$work/traced" && COMSPEC="$interpreter" \
        strace -c -o "$work/syscalls" "$program" < "$work/keys" > /dev/null)
    calls=$(awk '$NF == "total" { print $4 }' "$work/syscalls")
    rm -rf "$work/traced"

    printf '%10s %12s %12s %8s %14s %14s\n' "$records" "$(seconds "$ours")" \
        "$(seconds "$reference")" "$(python3 -c "print(f'{$ours / $reference:.2f}')")" \
        "$(python3 -c "print(f'{$peak_kib / 1024:.1f}')")" \
        "$(python3 -c "print(f'{$calls / $records:.4f}')")"
done
