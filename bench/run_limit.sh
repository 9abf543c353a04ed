#!/usr/bin/env bash
# The limit of an alphabetizing run on this machine: the run's file passes done by plain tools on
# the run's own files, in the run's order, each copy kept until the last part has run, and nothing
# synced but what the run itself syncs (the backup and the new list), so the kernel's allowance of
# dirty pages holds these passes up as it holds the run up.
#
#   backup   dd bs=1M conv=fsync of the list           (the run's backup)
#   check    cmp of the list and that copy             (the backup's check)
#   export   cat of sortdir's bytes
#   filter   cat of sortdir2's bytes
#   sort     the interpreter's SORT alone, on the copy of sortdir2, into sortdir3
#   reorder  cat of sortdir4's bytes
#   rebuild  dd bs=1M conv=fsync of the new list's bytes
#
# usage: bench/run_limit.sh LIST RUN_FOLDER COPIES_FOLDER INTERPRETER
# LIST is the list as it was before the run, RUN_FOLDER the finished run's folder (its work files
# and its new dir.lst), COPIES_FOLDER an empty folder for the copies, which the caller removes.
# Prints one line "PART SECONDS" per part, in the order above.
set -euo pipefail
list="$1"
run="$2"
copies="$3"
interpreter="$4"

now() { date +%s.%N; }
# part NAME COMMAND...: runs the command and prints NAME and the seconds it took.
part() {
    local name="$1" start end
    shift
    start=$(now)
    "$@"
    end=$(now)
    awk -v name="$name" -v start="$start" -v end="$end" 'BEGIN { print name, end - start }'
}
fsynced_copy() { dd if="$1" of="$2" bs=1M conv=fsync status=none; }
plain_copy() { cat "$1" > "$2"; }
sort_copy() { (cd "$copies" && "$interpreter" /C "sort < sortdir2 >sortdir3"); }

part backup fsynced_copy "$list" "$copies/backup"
part check cmp -s "$list" "$copies/backup"
part export plain_copy "$run/sortdir" "$copies/sortdir"
part filter plain_copy "$run/sortdir2" "$copies/sortdir2"
part sort sort_copy
part reorder plain_copy "$run/sortdir4" "$copies/sortdir4"
part rebuild fsynced_copy "$run/dir.lst" "$copies/dir.lst"
