#!/usr/bin/env bash
# usage: check_manual_pages.sh VERSION PAGE...
# Fails when mandoc's linter reports a warning or an error for a page, when man renders it with
# any message, in the caller's locale or in the plain C locale a fresh machine starts with, or when
# its rendered header or footer names another system than kelvora VERSION;
# skipped (77) without mandoc or man. (Style notes are left out: mandoc marks
# a cross-reference to a page that is not installed on this machine, such as our own pages
# before installation, as one.)
set -euo pipefail
for tool in mandoc man; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
version="$1"
shift
status=0
for page in "$@"; do
    if ! report=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$report" ]; then
        echo "mandoc -T lint $page:"
        echo "$report"
        status=1
    fi
    for locale in "${LC_ALL:-${LANG:-C}}" C; do
        if ! messages=$(LC_ALL=$locale MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || [ -n "$messages" ]; then
            echo "LC_ALL=$locale man -l $page:"
            echo "$messages"
            status=1
        fi
    done
    rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    header=$(head -1 <<<"$rendered") footer=$(tail -1 <<<"$rendered")
    if grep -q BSD <<<"$header$footer" || [[ $footer != "kelvora $version "* ]]; then
        echo "$page: header \"$header\", footer \"$footer\""
        status=1
    fi
done
exit $status
