#!/usr/bin/env bash
# Whole headless alphabetizing runs (answers piped in) over generated list files, each set against
# two references measured in this run, on the same machine and the same files:
#
# - the limit (bench/run_limit.sh): the file passes of the run done by plain tools on the run's own
#   files, in the run's order, every copy kept until the end and nothing synced but what the run
#   syncs (the backup and the new list as fsynced dd copies, the backup's check as a cmp, the
#   export, filter and reorder passes as cat of the work files they write), plus the interpreter's
#   SORT alone on the copy of sortdir2. What no arrangement of the stages can beat on this machine;
#   "ratio" is the whole run over it. Its parts are printed beside the run's stages (the run's
#   export holds the backup and its check).
# - a short Python script that does the same job in memory: copy the file, sort the records by
#   sortText with the same collation, write them back. Its result must be the run's, byte for byte.
#
# The run reports each stage's time through KELVORA_STAGE_TIMES (a file it appends "STAGE SECONDS"
# lines to; export includes the backup command, sort the interpreter's SORT). Each size is measured
# twice, the run and both references alike: on all the cores this script may use, then pinned to
# two of them (taskset -c; the interpreter's SORT takes as many threads as it is given cores). An
# untimed run under strace before them counts the system calls of kelvora's own process (not of
# the commands it starts), per record. The machine may be shared: compare the ratios of one run,
# not times across runs.
#
# usage: bench/alphabetize_bench.sh [RECORDS...]   (default: 10000 1000000 4000000)
# Environment: KELVORA_BENCH_REFERENCE=0 skips the Python script (it holds the whole list in
# memory: about 600 bytes a record) and checks the run's order with check_sorted.py instead; KELVORA_BENCH_SYSCALLS=0 skips the strace run;
# KELVORA_BENCH_LISTING=y answers y to the listing question, so the run writes the listing of the
# sorted list too (the references write none); KELVORA_BENCH_LIST=PATH uses that list file (one
# size, given as RECORDS) instead of generating one; TMPDIR says where the files go (a run needs
# about seven times the list's size).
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
with_reference="${KELVORA_BENCH_REFERENCE:-1}"
with_syscalls="${KELVORA_BENCH_SYSCALLS:-1}"
listing_answer="${KELVORA_BENCH_LISTING:-n}"
work="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
# calc EXPRESSION: the value of a Python expression, two places.
calc() { python3 -c "print(f'{$1:.2f}')"; }
# timed COMMAND...: runs it and prints the seconds it took.
timed() {
    local start end
    start=$(now)
    "$@"
    end=$(now)
    python3 -c "print($end - $start)"
}

# The machine's cores this script may use, and two of them: every measurement is made on each.
core_sets=("$(python3 -c "import os; print(','.join(map(str, sorted(os.sched_getaffinity(0)))))")")
[ "$(nproc)" -gt 2 ] &&
    core_sets+=("$(python3 -c "import os; print(','.join(map(str, sorted(os.sched_getaffinity(0))[:2])))")")
echo "cores: the $(nproc) of the machine's $(getconf _NPROCESSORS_ONLN) this script may use" \
    "(${core_sets[0]}), then two of them (${core_sets[1]:-none})"

printf '%10s %5s %9s %9s %9s %7s %9s %7s %10s %10s\n' records cores run_s us/record limit_s ratio \
    python_s ratio peak_MiB calls/rec
for records in "${sizes[@]}"; do
    if [ -n "${KELVORA_BENCH_LIST:-}" ]; then
        list="$KELVORA_BENCH_LIST"
    else
        list="$work/list.lst"
        python3 "$root/bench/make_list.py" "$records" "$list"
    fi

    calls_per_record="-"
    if [ "$with_syscalls" != 0 ]; then
        # strace without -f follows kelvora alone: the interpreter's calls are not counted.
        printf '\r%s\r' "$listing_answer" > "$work/keys"
        traced="$work/traced"
        rm -rf "$traced" && mkdir "$traced" && cp "$list" "$traced/dir.lst"
        (cd "$traced" && COMSPEC="$interpreter" \
            strace -c -o "$work/syscalls" "$program" < "$work/keys" > /dev/null)
        calls=$(awk '$NF == "total" { print $4 }' "$work/syscalls")
        rm -rf "$traced"
        calls_per_record=$(python3 -c "print(f'{$calls / $records:.4f}')")
    fi

    for cores in "${core_sets[@]}"; do
        pinned() { taskset -c "$cores" "$@"; }
        run="$work/run"
        rm -rf "$run" && mkdir "$run" && cp "$list" "$run/dir.lst"
        # Each timed run starts with nothing left to write back from the one before.
        sync
        printf '\r%s\r' "$listing_answer" > "$work/keys"
        rm -f "$work/stages"
        (cd "$run" && COMSPEC="$interpreter" KELVORA_STAGE_TIMES="$work/stages" \
            pinned python3 "$root/bench/own_peak_memory.py" "$work/peak" "$work/keys" "$program" \
            2> "$work/errors")
        ours=$(head -1 "$work/peak")
        peak_kib=$(tail -1 "$work/peak")
        if [ -s "$work/errors" ]; then
            echo "the run for $records records wrote to standard error:" >&2
            cat "$work/errors" >&2
            exit 1
        fi

        # The limit, on the run's own files, warm in the cache as the run found them.
        sync
        mkdir "$work/copies"
        pinned "$root/bench/run_limit.sh" "$list" "$run" "$work/copies" "$interpreter" > "$work/limit"
        rm -rf "$work/copies"
        limit=$(awk '{ s += $2 } END { print s }' "$work/limit")

        python_s="-"
        python_ratio="-"
        if [ "$with_reference" != 0 ]; then
            ref="$work/ref"
            rm -rf "$ref" && mkdir "$ref" && cp "$list" "$ref/dir.lst"
            sync
            reference=$(timed pinned python3 "$root/bench/reference_sort.py" "$ref/dir.lst")
            if ! cmp -s "$run/dir.lst" "$ref/dir.lst"; then
                echo "results differ for $records records" >&2
                exit 1
            fi
            rm -rf "$ref"
            python_s=$(calc "$reference")
            python_ratio=$(calc "$ours / $reference")
        else
            python3 "$root/bench/check_sorted.py" "$run/dir.lst" "$list"
        fi
        rm -rf "$run"

        printf '%10s %5s %9s %9s %9s %7s %9s %7s %10s %10s\n' "$records" \
            "$(echo "$cores" | tr ',' '\n' | wc -l)" "$(calc "$ours")" \
            "$(python3 -c "print(f'{$ours * 1e6 / $records:.3f}')")" "$(calc "$limit")" \
            "$(calc "$ours / $limit")" "$python_s" "$python_ratio" \
            "$(calc "$peak_kib / 1024")" "$calls_per_record"
        # Each stage beside the limit's parts for it.
        awk -v indent="$(printf '%16s' '')" '
            FNR == NR { run[$1] = $2; order[++stages] = $1; next }
            { stage = ($1 == "backup" || $1 == "check") ? "export" : $1
              limit[stage] += $2; parts[stage] = parts[stage] sprintf(" %s %.2f", $1, $2) }
            END {
                for (i = 1; i <= stages; ++i) {
                    s = order[i]
                    printf "%s %-8s run %6.2f  limit %6.2f %s\n", indent, s, run[s], limit[s], parts[s]
                }
            }' "$work/stages" "$work/limit"
    done
    [ -z "${KELVORA_BENCH_LIST:-}" ] && rm -f "$list"
done
