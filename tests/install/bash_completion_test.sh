#!/usr/bin/env bash
# usage: bash_completion_test.sh COMPLETION_FILE LIST_COMPLETION_FILE
# Loads the bash completions for kelvora and kelvora-list into a plain bash and completes command
# lines in a scratch folder, as bash would call them: COMP_WORDS split the way bash splits them
# ("=" a word of its own, or not when COMP_WORDBREAKS lacks it), COMP_CWORD the word being
# completed; COMPREPLY is compared with the expected words.
set -euo pipefail
export LC_ALL=C
completion="$1" listCompletion="$2"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The lists: names of any case with an extension of any case; files that are not lists, a folder
# named like a list, and a folder of its own with one list.
cd "$scratch"
touch dir.lst Names.LST Other.Lst notes.txt dir.lst.old lst
mkdir sub subway -- -odd x.lst
mkdir sub/deep
touch sub/inner.lst

# Each case: the expected words of COMPREPLY in sorted order (empty for none) | COMP_CWORD | the
# words of COMP_WORDS (a trailing space: an empty last word).
cases=(
    '--list= --listing|1|kelvora --li'
    '--no-listing|1|kelvora --no'
    '--help|1|kelvora --h'
    '|2|kelvora -- --l'
    'Names Other dir|2|kelvora --list ='
    'Names|3|kelvora --list = n'
    'Names|3|kelvora --list = NA'
    'Names Other dir|3|kelvora --list = '
    'dir|2|kelvora --list d'
    '--list=Names|1|kelvora --list=n'
    'inner|3|kelvora sub --list ='
    'inner|4|kelvora --listing sub --list ='
    'inner|4|kelvora -- sub --list ='
    '|3|kelvora subway --list ='
    'sub subway|1|kelvora s'
    'sub subway|4|kelvora --list = dir s'
    '-odd|2|kelvora -- -'
    '|1|kelvora --bogus'
    'sub/deep|1|kelvora sub/'
)

# checkCases FILE FUNCTION PROGRAM: completes each of "${cases[@]}" with FUNCTION from FILE, and
# checks that FILE registers FUNCTION for PROGRAM.
checkCases() {
    local file="$1" function="$2" program="$3" entry expected cword line actual registered
    for entry in "${cases[@]}"; do
        IFS='|' read -r expected cword line <<<"$entry"
        read -r -a words <<<"$line"
        [ "${line: -1}" = " " ] && words+=("")
        actual=$(bash --norc --noprofile -c '
            . "$1"
            function=$2
            shift 2
            COMP_CWORD=$1
            shift
            COMP_WORDS=("$@")
            COMP_LINE="$*"
            "$function"
            printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' completion "$file" "$function" \
            "$cword" "${words[@]}")
        [ "$actual" = "$expected" ] || fail "'$line' (word $cword): got '$actual', expected '$expected'"
    done
    registered=$(bash --norc --noprofile -c '. "$1"; complete -p "$2"' completion "$file" "$program")
    [ "$registered" = "complete -F $function $program" ] || fail "complete -p $program: $registered"
}
checkCases "$completion" _kelvora kelvora

# kelvora-list: its commands, each command's options, and folders and list files for LIST.
cases=(
    'check export import|1|kelvora-list '
    'export|1|kelvora-list e'
    '-- --delimiter= --header --help --replace --tsv --version|1|kelvora-list --'
    '--header --help|2|kelvora-list export --h'
    '--replace|2|kelvora-list import --r'
    '|2|kelvora-list check --r'
    '-odd Names.LST Other.Lst dir.lst sub subway x.lst|2|kelvora-list import '
    'Names.LST|3|kelvora-list --tsv export N'
    'sub/deep sub/inner.lst|2|kelvora-list check sub/'
    'dir.lst|4|kelvora-list export --delimiter ; d'
    'dir.lst|5|kelvora-list export --delimiter = ; d'
    '|3|kelvora-list export --delimiter = '
    '|3|kelvora-list import dir.lst '
    '-odd|3|kelvora-list check -- -'
)
checkCases "$listCompletion" _kelvora_list kelvora-list
echo "every command line completed as expected"
