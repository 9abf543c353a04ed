#!/usr/bin/env bash
# usage: readable_test_names_test.sh BUILD_DIR
# Every GoogleTest program in BUILD_DIR lists its parametrised cases readably: a case type without
# a PrintTo prints as a dump of its bytes ("GetParam() = 80-byte object <00-1A ...>"), which says
# nothing about the case in the list or in a failure.
set -euo pipefail
build="$1"
status=0
programs=0
while IFS= read -r program; do
    programs=1
    listing=$("$program" --gtest_list_tests) || { echo "FAIL: $program --gtest_list_tests"; status=1; }
    dumps=$(awk '/^[^ ]/ { suite = $1 } /-byte object </ { print suite $1 }' <<<"$listing")
    if [ -n "$dumps" ]; then
        echo "FAIL: $program prints these cases as bytes; give their type a PrintTo:"
        echo "$dumps"
        status=1
    fi
done < <(find "$build" -name '*_tests' -type f -executable)
[ $programs -eq 1 ] || { echo "FAIL: no test programs under $build"; exit 1; }
exit $status
